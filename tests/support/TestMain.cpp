// The main function of the test programs that hold the test files of one
// folder (cmake/ZvTesting.cmake). Without ZV_TEST_FILE it runs as
// GoogleTest's own main does.
//
// ZV_TEST_FILE=<path under tests/> (for example engine/BlockPoolTest.cpp)
// runs only the cases defined in that file, together with any --gtest_filter
// given: the cases of every other file are added to the filter's negative
// patterns. A death test's child process inherits the variable and is given
// its one case by name, which stays selected.
//
// ZV_TEST_FILES=<path>,<path>,... (optional, with ZV_TEST_FILE) names every
// test file of the program: a case defined anywhere else would be run under
// none of them, so the program refuses to run at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

// Whether `path` (a test's source file as the compiler named it, absolute or
// relative) is the file `relative` under tests/.
bool isTestFile(const std::string& path, const std::string& relative) {
    const std::string suffix = "tests/" + relative;
    if (path.size() < suffix.size() ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

std::set<std::string> split(const std::string& list) {
    std::set<std::string> parts;
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.insert(part);
    return parts;
}

// Narrows the filter to the cases of `file`; false (with a message) when the
// selection cannot be trusted.
bool selectFile(const std::string& file, const char* allFiles) {
    const std::set<std::string> known = allFiles ? split(allFiles) : std::set<std::string>{};
    if (allFiles && !known.count(file)) {
        std::fprintf(stderr, "ZV_TEST_FILE=%s is not one of ZV_TEST_FILES\n", file.c_str());
        return false;
    }
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::string excluded;
    int selected = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            if (isTestFile(info.file(), file)) {
                ++selected;
                continue;
            }
            if (allFiles) {
                bool elsewhere = false;
                for (const std::string& other : known) elsewhere |= isTestFile(info.file(), other);
                if (!elsewhere) {
                    std::fprintf(stderr, "%s is defined in %s, none of ZV_TEST_FILES\n", name.c_str(),
                                 info.file());
                    return false;
                }
            }
            excluded += (excluded.empty() ? "" : ":") + name;
        }
    }
    if (selected == 0) {
        std::fprintf(stderr, "no test case of this program is defined in ZV_TEST_FILE=%s\n",
                     file.c_str());
        return false;
    }
    if (!excluded.empty()) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += (filter.find('-') == std::string::npos ? "-" : ":") + excluded;
        GTEST_FLAG_SET(filter, filter);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* file = std::getenv("ZV_TEST_FILE");
    if (file && *file && !selectFile(file, std::getenv("ZV_TEST_FILES"))) return 2;
    return RUN_ALL_TESTS();
}
