/*
 * Tests CSharedObject against the system math library: loading, looking up symbols and calling
 * one, the error text after each failed call, a second Load on an object that is already loaded,
 * unloading, and the errors for missing files, empty names and null arguments.
 */
#include "foundation/system/CSharedObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using CosineFunction = double (*)(double);

TEST(CSharedObjectTest, LoadsALibraryAndFindsItsSymbols)
{
    CSharedObject library;
    ASSERT_TRUE(library.Load(CDiskFile("libm.so.6")));
    EXPECT_TRUE(library.IsLoaded());

    void* address = nullptr;
    ASSERT_TRUE(library.GetSymbol("cos", &address));
    ASSERT_NE(address, nullptr);
    // Calling the found address as cos and getting 1.0 for 0.0 shows that the right symbol was
    // returned.
    EXPECT_DOUBLE_EQ(reinterpret_cast<CosineFunction>(address)(0.0), 1.0);

    // The output starts as a non-null marker so the test can see that a failed lookup does not
    // write to it.
    void* missing = &address;
    EXPECT_FALSE(library.GetSymbol("no_such_symbol_in_libm", &missing));
    EXPECT_NE(std::string(library.GetLastErrorText().GetString()).find("no_such_symbol_in_libm"),
              std::string::npos)
        << library.GetLastErrorText().GetString();
    EXPECT_EQ(missing, &address) << "a failed look-up leaves the output alone";

    // A null output pointer gives the same message as a null symbol name.
    EXPECT_FALSE(library.GetSymbol("cos", nullptr));
    EXPECT_STREQ(library.GetLastErrorText().GetString(), "Symbol name can not be null.");
    EXPECT_FALSE(library.GetSymbol(nullptr, &address));
    EXPECT_STREQ(library.GetLastErrorText().GetString(), "Symbol name can not be null.");
}

TEST(CSharedObjectTest, SecondLoadKeepsTheFirstLibrary)
{
    CSharedObject library;
    ASSERT_TRUE(library.Load(CDiskFile("libm.so.6")));
    // A second Load returns true but sets the error text and keeps the first library, so cos is
    // still found.
    EXPECT_TRUE(library.Load(CDiskFile("/no/such/library.so")));
    EXPECT_STREQ(library.GetLastErrorText().GetString(), "Shared object already loaded");
    void* address = nullptr;
    EXPECT_TRUE(library.GetSymbol("cos", &address));
    EXPECT_TRUE(library.Unload());
}

TEST(CSharedObjectTest, MissingFileAndUnloadedLibraryReportTheirErrors)
{
    CSharedObject library;
    EXPECT_FALSE(library.Load(CDiskFile("/no/such/folder/libnothing.so")));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(std::string(library.GetLastErrorText().GetString()).find("/no/such/folder/libnothing.so"),
              std::string::npos)
        << library.GetLastErrorText().GetString();

    // An empty file name must fail rather than load anything.
    EXPECT_FALSE(library.Load(CDiskFile(""))) << "an empty name must not yield the program itself";
    EXPECT_FALSE(library.IsLoaded());

    void* address = nullptr;
    EXPECT_FALSE(library.GetSymbol("cos", &address));
    EXPECT_STREQ(library.GetLastErrorText().GetString(), "Shared object is not loaded.");
    // Unloading with nothing loaded reports success.
    EXPECT_TRUE(library.Unload()) << "nothing loaded is nothing to fail";

    ASSERT_TRUE(library.Load(CDiskFile("libm.so.6")));
    ASSERT_TRUE(library.Unload());
    EXPECT_FALSE(library.IsLoaded());
    // After Unload, symbol lookups fail again.
    EXPECT_FALSE(library.GetSymbol("cos", &address));
}

} // namespace
