// Runs a fuzz target without libFuzzer: every file of the seed folder given on
// the command line is fed as it is, then in a fixed number of deterministic
// mutations (bit flips, byte changes, cuts, repeats), so that CTest exercises
// each parser's failure paths on every build. Exits 0 when nothing crashed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

uint32_t g_state = 12345u;

uint32_t NextRandom()
{
    g_state = g_state * 1103515245u + 12345u;
    return g_state >> 8;
}

void RunOne(const std::vector<uint8_t>& input)
{
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed)
{
    std::vector<uint8_t> out = seed;
    int edits = 1 + static_cast<int>(NextRandom() % 4);
    for (int e = 0; e < edits; ++e) {
        uint32_t kind = NextRandom() % 6;
        size_t pos = out.empty() ? 0 : NextRandom() % out.size();
        switch (kind) {
        case 0:
            if (!out.empty()) out[pos] ^= static_cast<uint8_t>(1u << (NextRandom() % 8));
            break;
        case 1:
            if (!out.empty()) out[pos] = static_cast<uint8_t>(NextRandom());
            break;
        case 2:
            out.resize(pos);
            break;
        case 3:
            out.insert(out.begin() + static_cast<long>(pos), static_cast<uint8_t>(NextRandom()));
            break;
        case 4: {
            static const uint8_t interesting[] = {0x00, 0xFF, 0x7F, 0x80, '{', '}', '"', '[', ']', '=', '\r', '\n'};
            if (!out.empty()) out[pos] = interesting[NextRandom() % sizeof(interesting)];
            break;
        }
        default:
            if (!out.empty() && out.size() < (1u << 20)) {
                size_t len = 1 + NextRandom() % 64;
                if (pos + len > out.size()) len = out.size() - pos;
                std::vector<uint8_t> piece(out.begin() + static_cast<long>(pos),
                                           out.begin() + static_cast<long>(pos + len));
                out.insert(out.begin() + static_cast<long>(pos), piece.begin(), piece.end());
            }
            break;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Seeds in name order: the mutations depend on the order, and the folder's
    // own order differs between file systems.
    std::vector<std::filesystem::path> seedFiles;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
            if (entry.is_regular_file(ec)) seedFiles.push_back(entry.path());
        }
    }
    std::sort(seedFiles.begin(), seedFiles.end());
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back({});
    for (const auto& path : seedFiles) {
        std::ifstream file(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const int mutationsPerSeed = 1500;
    size_t runs = 0;
    for (const auto& seed : seeds) {
        RunOne(seed);
        ++runs;
        for (int m = 0; m < mutationsPerSeed; ++m) {
            RunOne(Mutate(seed));
            ++runs;
        }
    }
    for (int r = 0; r < 500; ++r) {
        std::vector<uint8_t> noise(NextRandom() % 512);
        for (auto& b : noise) b = static_cast<uint8_t>(NextRandom());
        RunOne(noise);
        ++runs;
    }
    std::printf("fuzz replay: %zu inputs, no crash\n", runs);
    return 0;
}
