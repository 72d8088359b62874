/*
 * Acquires host suites on demand and holds one reference to each until it is released. The static
 * accessors go through get, which finds the process-wide handler and calls acquire; acquire looks
 * the name and version up in a table whose row index is also the index into slots. A filled slot
 * is returned without asking the host again. Releasing walks the same table, so a suite goes back
 * under the pair it was acquired with. A suite that cannot be had ends in missingSuiteError, so
 * callers never receive null.
 */
#include "AESuiteHandler.h"
#include "AEHostContext.h"

#include <cstring>

namespace
{
    // Every suite the library knows, by the host's registered names, letter for letter.
    const AESuiteHandler::SuiteId suiteTable[] =
    {
        { "AEGP Marker Suite", 1 }, { "AEGP Marker Suite", 2 },
        { "AEGP Layer Suite", 5 }, { "AEGP Layer Suite", 8 }, { "AEGP Layer Suite", 10 },
        { "AEGP Layer Suite", 11 }, { "AEGP Layer Suite", 12 }, { "AEGP Layer Suite", 13 },
        { "AEGP Stream Suite", 4 }, { "AEGP Stream Suite", 7 }, { "AEGP Stream Suite", 8 }, { "AEGP Stream Suite", 9 },
        { "AEGP Dynamic Stream Suite", 2 }, { "AEGP Dynamic Stream Suite", 3 }, { "AEGP Dynamic Stream Suite", 5 },
        { "AEGP Keyframe Suite", 1 }, { "AEGP Keyframe Suite", 3 }, { "AEGP Keyframe Suite", 4 },
        { "AEGP Comp Suite", 4 }, { "AEGP Comp Suite", 9 }, { "AEGP Comp Suite", 11 },
        { "AEGP Comp Suite", 14 }, { "AEGP Comp Suite", 15 },
        { "AEGP Canvas Suite", 10 }, { "AEGP Canvas Suite", 11 },
        { "AEGP Camera Suite", 2 },
        { "AEGP Register Suite", 6 },
        { "AEGP Item Suite", 3 }, { "AEGP Item Suite", 7 }, { "AEGP Item Suite", 10 },
        { "AEGP Item Suite", 11 }, { "AEGP Item Suite", 13 },
        { "AEGP PF Interface Suite", 1 },
        { "PF Path Query Suite", 1 },
        { "AEGP Memory Suite", 1 },
        { "PF Path Data Suite", 1 },
        { "PF AE App Suite", 6 },
        { "PF AE Adv App Suite", 1 }, { "PF AE Adv App Suite", 2 },
        { "AEGP Light Suite", 1 }, { "AEGP Light Suite", 2 },
        { "AEGP Effect Suite", 1 }, { "AEGP Effect Suite", 2 }, { "AEGP Effect Suite", 3 },
        { "AEGP Layer Mask Suite", 2 }, { "AEGP Layer Mask Suite", 5 },
        { "AEGP Mask Outline Suite", 2 }, { "AEGP Mask Outline Suite", 3 },
        { "AEGP Command Suite", 1 },
        { "AEGP Utility Suite", 3 }, { "AEGP Utility Suite", 7 }, { "AEGP Utility Suite", 10 }, { "AEGP Utility Suite", 11 },
        { "AEGP Render Suite", 1 }, { "AEGP Render Suite", 2 },
        { "PF ANSI Suite", 1 },
        { "PF Handle Suite", 2 },
        { "PF Fill Matte Suite", 2 },
        { "PF World Transform Suite", 1 },
        { "AEGP QueryXform Suite", 4 },
        { "AEGP Composite Suite", 4 },
        { "PF World Suite", 1 },
        { "AEGP IO In Suite", 5 },
        { "AEGP IO Out Suite", 7 },
        { "AEGP Render Queue Suite", 1 },
        { "AEGP Render Queue Item Suite", 3 }, { "AEGP Render Queue Item Suite", 4 },
        { "AEGP Output Module Suite", 4 },
        { "AEGP File Import Manager Suite", 3 },
        { "PF Sampling8 Suite", 1 },
        { "PF Sampling16 Suite", 1 },
        { "PF SamplingFloat Suite", 1 },
        { "PF Iterate8 Suite", 1 },
        { "PF iterate16 Suite", 1 },
        { "PF iterateFloat Suite", 1 },
        { "AEGP Collection Suite", 1 }, { "AEGP Collection Suite", 2 },
        { "AEGP Text Document Suite", 1 },
        { "AEGP Sound Data Suite", 1 },
        { "AEGP Text Layer Suite", 1 },
        { "AEGP Artisan Util Suite", 1 },
        { "AEGP World Suite", 2 }, { "AEGP World Suite", 3 },
        { "AEGP Render Options Suite", 1 }, { "AEGP Render Options Suite", 2 }, { "AEGP Render Options Suite", 3 },
        { "AEGP Tracker Suite", 1 },
        { "AEGP Tracker Utility Suite", 1 },
        { "AE Plugin Helper Suite2", 2 },
        { "PF AE Adv Item Suite", 1 },
        { "AEGP Proj Suite", 8 },
        { "AEGP Footage Suite", 11 },
        { "AEGP Persistent Data Suite", 3 },
        { "PF Color Settings Suite", 1 }, { "PF Color Settings Suite", 3 },
        { "PF ColorParamSuite", 1 },
        { "PF Effect Custom UI Suite", 1 },
        { "PF Effect Custom UI Overlay Theme Suite", 1 },
        { "DRAWBOT Draw Suite", 1 },
        { "DRAWBOT Supplier Suite", 1 },
        { "DRAWBOT Surface Suite", 1 },
        { "DRAWBOT Path Suite", 1 },
    };

    constexpr int numSuites = (int) (sizeof (suiteTable) / sizeof (suiteTable[0]));
    // Ties the table to the slots array, which the header declares with 102 entries. Adding or
    // removing a row means changing the number in both places, otherwise row indexes and slots no
    // longer match.
    static_assert (numSuites == 102, "the handler knows 102 (name, version) pairs");

    // The cast is unchecked: Suite must be the struct that belongs to this name and version, or
    // calls would go through the wrong function table. The const is cast away because the host
    // hands suites out as const void* while the accessors return plain pointers.
    template <typename Suite>
    Suite* get (const char* name, A_long version)
    {
        if (hostSuiteHandler == nullptr)
            AESuiteHandler::missingSuiteError();

        return static_cast<Suite*> (const_cast<void*> (hostSuiteHandler->acquire (name, version)));
    }
}

// Only the pointer is stored; nothing is acquired yet. Null is refused here, so the other methods
// use basicSuite without testing it, and since a throwing constructor runs no destructor, the
// release code never meets a null either. The basic suite is not owned.
AESuiteHandler::AESuiteHandler (const SPBasicSuite* basic) : basicSuite (basic)
{
    if (basicSuite == nullptr)
        missingSuiteError();
}

// The releases call into the host, so the handler has to be destroyed while the basic suite is
// still usable.
AESuiteHandler::~AESuiteHandler()
{
    releaseAllSuites();
}

// A second call finds the slots empty and does nothing, as when the destructor follows an explicit
// release. Suite pointers handed out earlier must not be used afterwards; a later accessor call
// acquires the suite again.
void AESuiteHandler::releaseAllSuites()
{
    for (int i = 0; i < numSuites; ++i)
    {
        if (slots[i] != nullptr)
        {
            // Emptied before the host is called, so a nested call during the release cannot
            // release the same suite twice.
            slots[i] = nullptr;
            basicSuite->ReleaseSuite (suiteTable[i].name, suiteTable[i].version);
        }
    }
}

// What is thrown is an A_Err value, not an exception class, so a handler for std::exception does
// not catch it.
void AESuiteHandler::missingSuiteError()
{
    throw (A_Err) PF_Err_BAD_CALLBACK_PARAM;
}

// The table is static, so the pointer stays valid and the caller must not free it.
const AESuiteHandler::SuiteId* AESuiteHandler::knownSuites (int& count) noexcept
{
    count = numSuites;
    return suiteTable;
}

// A pair that is not in the table is refused without asking the host, so a new suite needs its row
// before an accessor can use it.
const void* AESuiteHandler::acquire (const char* name, A_long version)
{
    for (int i = 0; i < numSuites; ++i)
    {
        // Both parts must match, since each version is a separate interface with its own slot: a
        // cached AEGP World Suite 2 does not answer a request for version 3. Names are compared by
        // content, so the caller's string need not be the table's.
        if (suiteTable[i].version != version || std::strcmp (suiteTable[i].name, name) != 0)
            continue;

        if (slots[i] != nullptr)
            return slots[i];

        const void* suite = nullptr;

        // A success code with a null pointer also counts as missing. The slot is filled only after
        // this test, so a failure is not remembered and the next call asks the host again.
        if (basicSuite->AcquireSuite (name, version, &suite) != 0 || suite == nullptr)
            missingSuiteError();

        slots[i] = suite;
        return suite;
    }

    missingSuiteError();
}

// In each accessor the struct, the name and the number belong together: getRenderSuite asks for
// version 2 and returns AEGP_RenderSuite2. Moving to another version means changing the struct and
// number here, the return type in the header and, if the pair is new, the table.
AEGP_RegisterSuite6*       AESuiteHandler::getRegisterSuite()       { return get<AEGP_RegisterSuite6> (kAEGPRegisterSuite, 6); }
AEGP_MemorySuite1*         AESuiteHandler::getMemorySuite()         { return get<AEGP_MemorySuite1> (kAEGPMemorySuite, 1); }
AEGP_ItemSuite13*          AESuiteHandler::getItemSuite()           { return get<AEGP_ItemSuite13> (kAEGPItemSuite, 13); }
PF_AppSuite6*              AESuiteHandler::getAppSuite()            { return get<PF_AppSuite6> (kPFAppSuite, 6); }
AEGP_CommandSuite1*        AESuiteHandler::getCommandSuite()        { return get<AEGP_CommandSuite1> (kAEGPCommandSuite, 1); }
AEGP_RenderSuite2*         AESuiteHandler::getRenderSuite()         { return get<AEGP_RenderSuite2> (kAEGPRenderSuite, 2); }
AEGP_WorldSuite3*          AESuiteHandler::getWorldSuite()          { return get<AEGP_WorldSuite3> (kAEGPWorldSuite, 3); }
AEGP_RenderOptionsSuite3*  AESuiteHandler::getRenderOptionsSuite()  { return get<AEGP_RenderOptionsSuite3> (kAEGPRenderOptionsSuite, 3); }
AEGP_FootageSuite11*       AESuiteHandler::getFootageSuite()        { return get<AEGP_FootageSuite11> (kAEGPFootageSuite, 11); }
AEGP_PersistentDataSuite3* AESuiteHandler::getPersistentDataSuite() { return get<AEGP_PersistentDataSuite3> (kAEGPPersistentDataSuite, 3); }
AEGP_CompSuite15*          AESuiteHandler::getCompSuite()           { return get<AEGP_CompSuite15> (kAEGPCompSuite, 15); }
