// The compile time of a file that includes core/world.hpp and nothing else, beside one that
// includes <vector> and <string>: what every file of the game pays for the world's header.
// Each is compiled 5 times with the release flags and without the compiler cache; the median
// is printed. Target: no engine header includes the JSON library (the header then costs
// about 0.7 s here, against 1.6 s with it). With --json FILE the figures go there too.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double compileSeconds(const std::filesystem::path& source) {
    const std::string command = std::string(AL_CXX) + " " + AL_CXX_FLAGS + " -I" + AL_SOURCE_DIR +
                                " -c " + source.string() + " -o /dev/null";
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return -1;
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string jsonFile;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--json") == 0) jsonFile = argv[i + 1];
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "al_bench_compile";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "world.cpp") << "#include \"core/world.hpp\"\n";
    std::ofstream(dir / "std.cpp") << "#include <vector>\n#include <string>\n";
    const double world = compileSeconds(dir / "world.cpp"), plain = compileSeconds(dir / "std.cpp");
    std::filesystem::remove_all(dir);
    if (world < 0 || plain < 0) {
        std::puts("bench_compile: the compiler failed");
        return 0;
    }
    std::printf("compile, median of 5 (release flags, no cache)\n");
    std::printf("  #include \"core/world.hpp\"     %6.2f s\n", world);
    std::printf("  #include <vector>, <string>   %6.2f s\n", plain);
    std::printf("  ratio                         %6.2f x\n", world / plain);
    if (!jsonFile.empty())
        if (FILE* f = std::fopen(jsonFile.c_str(), "w")) {
            std::fprintf(f, "{\"world_s\": %.3f, \"std_s\": %.3f}\n", world, plain);
            std::fclose(f);
        }
    return 0;
}
