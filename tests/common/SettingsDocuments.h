#pragma once

// Settings documents the tests store in the host or compare with what the module stored.
namespace testdocuments
{
    /** Exactly what the module stores for the default settings. */
    inline const char* const defaultSettings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Glanceway>\r\n"
        "  <Settings backgroundType=\"1\" scalingMode=\"0\" soundMuted=\"0\" soundVolume=\"1\"\r\n"
        "            autoPlay=\"1\" loopPlayback=\"1\" showInfo=\"1\" startupUpdateCheck=\"1\"\r\n"
        "            backgroundColor=\"4278190080\"/>\r\n"
        "</Glanceway>\r\n";

    /** The defaults with the start-up update check off, so a test's first panel asks no server. */
    inline const char* const settingsWithoutStartupCheck =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Glanceway>\r\n"
        "  <Settings backgroundType=\"1\" scalingMode=\"0\" soundMuted=\"0\" soundVolume=\"1\"\r\n"
        "            autoPlay=\"1\" loopPlayback=\"1\" showInfo=\"1\" startupUpdateCheck=\"0\"\r\n"
        "            backgroundColor=\"4278190080\"/>\r\n"
        "</Glanceway>\r\n";
}
