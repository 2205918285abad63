// The data compiler's library: everything but main(), so that the tests
// can drive it.
namespace tavo::datac {
const char* CompilerVersion() { return "1"; }
}  // namespace tavo::datac
