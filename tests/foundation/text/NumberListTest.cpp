/*
 * Checks the separator-split number parsers. The list forms fill a std::list and report whether
 * any value was found. The array forms return a buffer released with std::free and write the count
 * through a pointer. Integer lists take only unsigned digit runs, saturate at INT_MAX and drop a
 * run longer than the parser's token buffer, while the floating forms accept signs, fractions and
 * exponents. Each table row feeds one text to the parser and compares the resulting values, so the
 * rows double as the parsing rules.
 */
#include "foundation/text/NumberList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

namespace
{

// One row of the integer table: the text, the separator handed to ParseIntList, and the values the
// list must hold afterwards; an empty vector also means the call must return false.
struct IntCase
{
    const char* text;
    char separator;
    std::vector<int> expected;
};

TEST(NumberListTest, IntegerLists)
{
    // Kept as std::string objects so the c_str pointers stored in the table stay valid for the
    // whole loop.
    const std::string longRun(200, '7');
    // Expected {6}: like the empty piece in "12,,7", a piece that yields no number right after the
    // first one starts the list again, so the 5 is dropped as well.
    const std::string longRunBetween = "5," + longRun + ",6";
    const IntCase cases[] = {
        {"1, 2,3", ',', {1, 2, 3}},
        {"12,,7", ',', {7}},        // an empty piece after the first number starts the list again
        {"1,2,,3", ',', {1, 2, 3}}, // ... but not after the second
        {"-5", ',', {}},            // integer runs take no sign
        {"1.5,2", ',', {1, 2}},     // nor a fraction
        {"3x,4", ',', {3, 4}},
        {" 4 ; 5 ", ';', {4, 5}},
        {"1 2 3", ' ', {1, 2, 3}},
        {"1  2", ' ', {2}},
        {"a,b", ',', {}},
        {"", ',', {}},
        {"99999999999,1", ',', {INT_MAX, 1}}, // saturates rather than overflowing
        {longRun.c_str(), ',', {}},           // a run longer than the token buffer is no number
        {longRunBetween.c_str(), ',', {6}},
    };
    for (const IntCase& c : cases)
    {
        std::list<int> values = {42}; // replaced, not appended to
        // The return value must be true exactly when at least one number was parsed; streaming
        // c.text names the failing row.
        EXPECT_EQ(ParseIntList(c.text, c.separator, values), !c.expected.empty()) << c.text;
        EXPECT_EQ(std::vector<int>(values.begin(), values.end()), c.expected) << c.text;
    }
    std::list<int> values;
    // A null text is refused and returns false rather than being read.
    EXPECT_FALSE(ParseIntList(nullptr, ',', values));
}

TEST(NumberListTest, FloatingListsTakeSignsAndExponents)
{
    std::list<double> doubles;
    // The trailing "x" yields no value and is simply left out, while the call still succeeds on
    // the three numbers before it.
    EXPECT_TRUE(ParseDoubleList("1.5, -2e3,+.25 ,x", ',', doubles));
    EXPECT_EQ(std::vector<double>(doubles.begin(), doubles.end()), (std::vector<double>{1.5, -2000.0, 0.25}));

    // The float and long variants share the same piece rules with their own element type; '|'
    // shows that any character can act as the separator.
    std::list<float> floats;
    EXPECT_TRUE(ParseFloatList("0.5|4", '|', floats));
    EXPECT_EQ(std::vector<float>(floats.begin(), floats.end()), (std::vector<float>{0.5f, 4.0f}));

    std::list<long> longs;
    // 9000000000 is above INT_MAX, so this row fits only where long is 64 bits wide.
    EXPECT_TRUE(ParseLongList("9000000000,1", ',', longs));
    EXPECT_EQ(std::vector<long>(longs.begin(), longs.end()), (std::vector<long>{9000000000L, 1}));
}

TEST(NumberListTest, ArraysHoldExactlyTheParsedValues)
{
    // Seeded with -1 so the test can see that the count is written on failure as well as on
    // success.
    int count = -1;
    int* ints = ParseIntArray("1, 2,3", ',', &count);
    ASSERT_NE(ints, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(ints, ints + count), (std::vector<int>{1, 2, 3}));
    // The array is released with std::free, so the parser must allocate it with the C allocator.
    std::free(ints);

    count = -1;
    // No number gives a null pointer and a count of zero, not an empty allocation.
    EXPECT_EQ(ParseIntArray("-5", ',', &count), nullptr);
    EXPECT_EQ(count, 0);

    double* doubles = ParseDoubleArray("2.5;-1", ';', &count);
    ASSERT_NE(doubles, nullptr);
    EXPECT_EQ(std::vector<double>(doubles, doubles + count), (std::vector<double>{2.5, -1.0}));
    std::free(doubles);

    // The array form follows the same restart rule as the list form: "12,,7" holds only 7.
    long* longs = ParseLongArray("12,,7", ',', &count);
    ASSERT_NE(longs, nullptr);
    EXPECT_EQ(std::vector<long>(longs, longs + count), (std::vector<long>{7}));
    std::free(longs);

    // An empty text yields no array at all.
    float* floats = ParseFloatArray("", ',', &count);
    EXPECT_EQ(floats, nullptr);
    EXPECT_EQ(count, 0);
}

} // namespace
