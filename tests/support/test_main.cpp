#include <QGuiApplication>

#include <gtest/gtest.h>

// Read by LeakSanitizer in sanitizer builds. GStreamer's PulseAudio device probe leaks its context when no
// sound server answers, and GLib keeps allocations it never frees; neither is ours. GLib is built without
// frame pointers, so its leaks show no caller to match more narrowly.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime looks for.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n"
           "leak:libglib-2.0.so\n";
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Every test binary runs inside a QGuiApplication so that objects, images and offscreen QML work.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program finds the audio module beside itself; a test runs from another folder of the build.
    if (qEnvironmentVariableIsEmpty("TUNEFOX_AUDIO_MODULE_DIR"))
        qputenv("TUNEFOX_AUDIO_MODULE_DIR", TUNEFOX_AUDIO_MODULE_BUILD_DIR);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
