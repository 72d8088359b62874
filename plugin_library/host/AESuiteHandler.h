#pragma once

#include "AEGPInterface.h"

/** The cache of host suites shared by the whole library.

    A suite is acquired from the basic suite the first time its accessor is called, kept for the
    rest of the plug-in object's life, and released by the destructor, by the same name and version.
    The plug-in object owns the one handler of the process and publishes it as `hostSuiteHandler`;
    the accessors work on that one. A suite the host cannot give is the host error 516, thrown as a
    bare integer.
*/
class AESuiteHandler
{
public:
    explicit AESuiteHandler (const SPBasicSuite* basicSuite);
    ~AESuiteHandler();

    /** Releases every suite held, each exactly once; the results are ignored. */
    void releaseAllSuites();

    [[noreturn]] static void missingSuiteError();

    static AEGP_RegisterSuite6*       getRegisterSuite();
    static AEGP_MemorySuite1*         getMemorySuite();
    static AEGP_ItemSuite13*          getItemSuite();
    static PF_AppSuite6*              getAppSuite();
    static AEGP_CommandSuite1*        getCommandSuite();
    static AEGP_RenderSuite2*         getRenderSuite();
    static AEGP_WorldSuite3*          getWorldSuite();
    static AEGP_RenderOptionsSuite3*  getRenderOptionsSuite();
    static AEGP_FootageSuite11*       getFootageSuite();
    static AEGP_PersistentDataSuite3* getPersistentDataSuite();
    static AEGP_CompSuite15*          getCompSuite();

    /** The (name, version) pairs the handler knows, in slot order. */
    struct SuiteId { const char* name; A_long version; };
    static const SuiteId* knownSuites (int& count) noexcept;

    /** The cached suite for a known (name, version), acquiring it on first use. */
    const void* acquire (const char* name, A_long version);

private:
    const SPBasicSuite* basicSuite;
    const void* slots[102] = {};

    static AESuiteHandler& current();

    AESuiteHandler (const AESuiteHandler&) = delete;
    AESuiteHandler& operator= (const AESuiteHandler&) = delete;
};
