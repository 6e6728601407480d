// Every input a fuzzer found a fault with, and every seed, run once more
// through its target's FuzzOne. The target catches the error types its
// reader documents for damaged data; any other exception fails the case,
// and a crash or sanitizer report fails the program.
//
// Inputs under tests/regressions/<target>/pending/ wait for a fix in the
// reader and are not replayed until they are moved up a folder.

#include "support/FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ReplayCase {
    std::string target;
    fs::path file;
    std::string name;  // the test's name: target, folder, file
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.file.string(); }

const sld::fuzz::TFuzzTarget* FindTarget(const std::string& name)
{
    for (const auto& t : sld::fuzz::FuzzTargets())
        if (name == t.Name)
            return &t;
    return nullptr;
}

std::string Identifier(std::string s)
{
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

std::vector<ReplayCase> AllCases()
{
    std::vector<ReplayCase> cases;
    const fs::path source(SLD_SOURCE_DIR);
    const std::pair<const char*, fs::path> folders[] = {
        {"seed", source / "fuzz" / "corpus"},
        {"kept", source / "tests" / "regressions"},
    };
    for (const auto& t : sld::fuzz::FuzzTargets()) {
        for (const auto& [kind, root] : folders) {
            const fs::path dir = root / t.Name;
            if (!fs::is_directory(dir))
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files)
                cases.push_back({t.Name, f,
                                 Identifier(std::string(t.Name) + "_" + kind + "_" + f.filename().string())});
        }
    }
    return cases;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(FuzzReplay, RunsWithoutFault)
{
    const ReplayCase& c = GetParam();
    const auto* target = FindTarget(c.target);
    ASSERT_NE(target, nullptr);
    const std::vector<std::uint8_t> bytes = ReadAll(c.file);
    ASSERT_TRUE(fs::file_size(c.file) == bytes.size()) << "cannot read " << c.file;
    try {
        EXPECT_EQ(target->FuzzOne(bytes.data(), bytes.size()), 0);
    } catch (const std::exception& e) {
        ADD_FAILURE() << c.file << " raised an undocumented error: " << e.what();
    } catch (...) {
        ADD_FAILURE() << c.file << " raised something that is not a std::exception";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

// Every target the fuzz build knows is linked here and has seeds, so no
// target's findings can silently go unreplayed.
TEST(FuzzReplayTargets, EveryTargetHasSeeds)
{
    const fs::path corpus = fs::path(SLD_SOURCE_DIR) / "fuzz" / "corpus";
    ASSERT_FALSE(sld::fuzz::FuzzTargets().empty());
    for (const auto& t : sld::fuzz::FuzzTargets()) {
        const fs::path dir = corpus / t.Name;
        EXPECT_TRUE(fs::is_directory(dir) && !fs::is_empty(dir)) << "no seeds for " << t.Name;
    }
}

} // namespace
