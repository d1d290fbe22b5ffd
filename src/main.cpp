#include <csignal>

#include "driver.hpp"

#ifdef _WIN32
// Wide arguments: a file name beyond the ANSI code page arrives whole.
int wmain(int argc, wchar_t* argv[]) {
#else
int main(int argc, char* argv[]) {
#endif
#ifdef SIGXFSZ
    // Past a file-size limit a write should fail and be reported, not kill the
    // run and leave its temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    tavrik::print_banner();
    const auto input_path = tavrik::input_path_argument(argc, argv);
    if (!input_path) return 1;
    const tavrik::run_result result = tavrik::convert_waypoint_file(*input_path, tavrik::output_path_for(*input_path));
    tavrik::report(result);
    return result.error.empty() ? 0 : 1;
}
