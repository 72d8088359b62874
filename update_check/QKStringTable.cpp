/*
 * Keeps each text as a constant array of enciphered bytes beside its seed and turns them back into
 * readable strings at run time. encipher runs during compilation; decipher repeats the same key
 * steps, which restores the text because XOR undoes itself. The entries are deciphered together
 * into one table that is not changed afterwards, and get copies from it. getStoredBytes bypasses
 * that table and returns the enciphered form.
 */
#include "QKStringTable.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

// The texts are enciphered by the compiler: each literal below only feeds a constant expression,
// so the module file carries the enciphered bytes and never the plain text. The cipher is a
// xorshift keystream, enough to keep addresses and messages out of a strings listing; it is not
// meant to withstand anyone who reads this file.
namespace
{
    // One step of a 32-bit xorshift generator: from 1 it gives 270369. A zero state would stay
    // zero and leave the text unchanged, so a seed must not be zero.
    constexpr std::uint32_t nextKey (std::uint32_t s) noexcept
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }

    template <std::size_t N>
    struct EncipheredText
    {
        // N counts the literal's terminating null, which is not stored: "product" has N = 8 and
        // takes seven bytes.
        std::array<unsigned char, N - 1> bytes {};
        std::uint32_t seed = 0;
    };

    template <std::size_t N>
    constexpr EncipheredText<N> encipher (const char (&text)[N], std::uint32_t seed) noexcept
    {
        EncipheredText<N> result;
        result.seed = seed;
        auto key = seed;

        for (std::size_t i = 0; i + 1 < N; ++i)
        {
            // The key advances before each byte, so the first byte is combined with the state
            // after the seed, not with the seed. decipher must keep this order.
            key = nextKey (key);
            result.bytes[i] = (unsigned char) (((unsigned char) text[i]) ^ (key & 0xffu));
        }

        return result;
    }

    template <std::size_t N>
    std::string decipher (const EncipheredText<N>& e)
    {
        std::string text (N - 1, '\0');
        auto key = e.seed;

        for (std::size_t i = 0; i + 1 < N; ++i)
        {
            key = nextKey (key);
            text[i] = (char) (e.bytes[i] ^ (key & 0xffu));
        }

        return text;
    }

    // UTF-8 throughout.
    constexpr auto eServiceBaseAddress    = encipher ("https://updates.glanceway.example", 0x6b43a9b5u);
    constexpr auto eUpdateCheckPath       = encipher ("/api/v1/update-check", 0x1f83d9abu);
    constexpr auto eRequestParameterName  = encipher ("product", 0x5be0cd19u);
    constexpr auto eRequestParameterValue = encipher ("glanceway-ae", 0x9b05688cu);
    constexpr auto eNoUpdateMessage       = encipher ("You are using the latest version of Glanceway (@VERSION@).", 0x510e527fu);
    constexpr auto ePanelHintText         = encipher ("Select a composition or footage item in the Project panel to preview it here.", 0xa54ff53au);
    constexpr auto eAboutWindowTitle      = encipher ("About Glanceway", 0x3c6ef372u);
    constexpr auto eAboutHeading          = encipher ("Glanceway", 0xbb67ae85u);
    constexpr auto eAboutVersionCaption   = encipher ("Version:", 0x6a09e667u);
    constexpr auto eAboutNote             = encipher ("A quick look at the project item you are working on, right in its own panel.", 0x428a2f98u);

    template <std::size_t N>
    juce::MemoryBlock storedBytes (const EncipheredText<N>& e)
    {
        // MemoryBlock copies the bytes, so the caller owns the result; the seed is not part of it.
        return juce::MemoryBlock (e.bytes.data(), e.bytes.size());
    }

    struct DecipheredTable
    {
        std::array<std::string, QKStringTable::numEntries> texts;

        DecipheredTable()
        {
            // Entries are filled by Id, not by position. A new Id needs its enciphered constant, a
            // line here and a case in getStoredBytes; without the line here its text stays empty.
            texts[QKStringTable::serviceBaseAddress]    = decipher (eServiceBaseAddress);
            texts[QKStringTable::updateCheckPath]       = decipher (eUpdateCheckPath);
            texts[QKStringTable::requestParameterName]  = decipher (eRequestParameterName);
            texts[QKStringTable::requestParameterValue] = decipher (eRequestParameterValue);
            texts[QKStringTable::noUpdateMessage]       = decipher (eNoUpdateMessage);
            texts[QKStringTable::panelHintText]         = decipher (ePanelHintText);
            texts[QKStringTable::aboutWindowTitle]      = decipher (eAboutWindowTitle);
            texts[QKStringTable::aboutHeading]          = decipher (eAboutHeading);
            texts[QKStringTable::aboutVersionCaption]   = decipher (eAboutVersionCaption);
            texts[QKStringTable::aboutNote]             = decipher (eAboutNote);
        }
    };

    // Made on first use; the object below makes that happen while the module is loaded, and the
    // function-local static keeps an earlier reader (another file's static initialiser) safe.
    const DecipheredTable& table()
    {
        // The initialisation of a local static runs once even when several threads arrive
        // together; the others wait until it is done.
        static const DecipheredTable t;
        return t;
    }

    [[maybe_unused]] const DecipheredTable& decipherAtLoad = table();
}

juce::String QKStringTable::get (Id id)
{
    // numEntries is a count, not an entry, so it is refused along with values cast from outside
    // the enum.
    if (id < 0 || id >= numEntries)
        return {};

    const auto& text = table().texts[(std::size_t) id];
    // The length passed is in bytes, as fromUTF8 expects, not in characters.
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::MemoryBlock QKStringTable::getStoredBytes (Id id)
{
    // With no default case, compilers can warn when an Id is added but not handled here.
    switch (id)
    {
        case serviceBaseAddress:    return storedBytes (eServiceBaseAddress);
        case updateCheckPath:       return storedBytes (eUpdateCheckPath);
        case requestParameterName:  return storedBytes (eRequestParameterName);
        case requestParameterValue: return storedBytes (eRequestParameterValue);
        case noUpdateMessage:       return storedBytes (eNoUpdateMessage);
        case panelHintText:         return storedBytes (ePanelHintText);
        case aboutWindowTitle:      return storedBytes (eAboutWindowTitle);
        case aboutHeading:          return storedBytes (eAboutHeading);
        case aboutVersionCaption:   return storedBytes (eAboutVersionCaption);
        case aboutNote:             return storedBytes (eAboutNote);
        case numEntries:            break;
    }

    return {};
}
