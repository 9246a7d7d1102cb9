#include <QCoreApplication>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
#ifdef _WIN32
    // Under Wine, a program that used the network now and then stops dead in
    // the C++ runtime's unloading at exit, after every test has passed: the
    // threads the system ends first can leave a lock taken. The results are
    // all out, so the program ends without unloading its libraries.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
    return result;
}
