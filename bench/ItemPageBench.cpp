// Building an item's page from its description: one tag with many distinct attributes against plain
// text of the same size, at several sizes. The page builder reads each attribute once, so both grow
// in line with the size; the ratio of the two times is printed for each size (it should stay
// within 3). Then end tags that close nothing, under as many open elements as the builder keeps.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "ui/core/items/ItemHtml.h"

namespace
{

std::string ManyAttributes(unsigned count)
{
    std::string html = "<p";
    for (unsigned i = 0; i < count; ++i)
        html += " a" + std::to_string(i) + "=\"v\"";
    html += ">text</p>";
    return html;
}

std::string PlainText(std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "The harbour lights came on one by one as the boats came in. ";
    text.resize(size);
    return text;
}

// The best of a few runs, in milliseconds.
double BuildMilliseconds(const std::string& description)
{
    const CUtf8String text(description.c_str());
    double best = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        const CUtf8String html = SanitizeFeedHtml(text);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (html.IsEmpty())
            std::printf("  (empty page)\n");
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main()
{
    std::printf("%12s %10s %14s %14s %8s\n", "attributes", "bytes", "one tag (ms)", "text (ms)", "ratio");
    for (unsigned count : {10000u, 25000u, 50000u, 100000u})
    {
        const std::string tag = ManyAttributes(count);
        const double tagMs = BuildMilliseconds(tag);
        const double textMs = BuildMilliseconds(PlainText(tag.size()));
        std::printf("%12u %10zu %14.2f %14.2f %8.2f\n", count, tag.size(), tagMs, textMs,
                    tagMs / std::max(textMs, 0.001));
    }
    std::string unmatched;
    for (unsigned i = 0; i < 511; ++i)
        unmatched += "<b>";
    while (unmatched.size() < 1000000)
        unmatched += "</x>";
    const double endMs = BuildMilliseconds(unmatched);
    const double textMs = BuildMilliseconds(PlainText(unmatched.size()));
    std::printf("%12s %10zu %14.2f %14.2f %8.2f\n", "end tags", unmatched.size(), endMs, textMs,
                endMs / std::max(textMs, 0.001));
    return 0;
}
