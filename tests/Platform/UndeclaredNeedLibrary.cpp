// For the trial's tests: a library that uses a function of Qt's core
// without naming Qt among what it needs, as one whose needed-library entry
// was damaged does. It opens only where Qt is loaded already: alone it
// fails in the trial program, which has no Qt; with a library that needs
// Qt it opens there too. The tests damage its constructor's address.
extern "C" const char* qVersion() noexcept;

namespace {

// Bound when the library is mapped, lazy or not.
[[gnu::used]] const char* (*const s_version)() noexcept = &qVersion;

} // namespace

extern "C" [[gnu::visibility("default")]] const char* lumvexTestQtVersion()
{
    return s_version();
}
