// Feed parsing throughput: RSS 2.0, RDF and Atom files of 1,000 and 10,000 items through
// CFeedStore::ParseFile, and the 10,000-item RSS file through the XML library alone for comparison.
// Then a large feed (about 30 MB of RSS 2.0): ParseFile's time and peak memory (it reads the
// parser's events and builds no tree) against reading the whole tree first and walking it
// afterwards, and
// against the XML library's own DOM parse of the same file; and the same feed cut off in an item (a
// connection closed early), whose partial document must cost no more than the whole one. Last, small
// documents whose entities fan out: what each costs ParseFile.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "feeds/CFeedStore.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CSafeEntityResolver.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "foundation/xml/CXmlDocument.h"
#include "tests/support/EntityFanOut.h"

namespace
{

enum class Kind
{
    Rss,
    Rdf,
    Atom
};

const char* KindName(Kind kind)
{
    switch (kind)
    {
    case Kind::Rss:
        return "RSS 2.0";
    case Kind::Rdf:
        return "RDF";
    default:
        return "Atom";
    }
}

std::string Description(unsigned i)
{
    return "Item " + std::to_string(i) +
           " tells of the tide, the harbour lights and the boats that came in late; it is long enough "
           "to look like a real summary of a real story &amp; carries an entity or two.";
}

std::string MakeFeed(Kind kind, unsigned items)
{
    std::string text;
    text.reserve(items * 700 + 1000);
    if (kind == Kind::Rss)
    {
        text +=
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n"
            "<title>Bench</title><link>http://bench.example/</link><description>Bench feed</description>\n"
            "<image><title>Bench</title><url>http://bench.example/logo.png</url></image>\n";
        for (unsigned i = 0; i < items; ++i)
        {
            const std::string n = std::to_string(i);
            text += "<item><title>Story " + n + "</title><link>http://bench.example/story/" + n +
                    "</link><description>" + Description(i) +
                    "</description><author>desk@bench.example</author><category>News</category>"
                    "<pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate><guid>http://bench.example/g/" +
                    n + "</guid><enclosure url=\"http://bench.example/audio/" + n +
                    ".mp3\" length=\"123456\" type=\"audio/mpeg\"/></item>\n";
        }
        text += "</channel></rss>\n";
    }
    else if (kind == Kind::Rdf)
    {
        text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                "<channel rdf:about=\"http://bench.example/rss\"><title>Bench</title>"
                "<link>http://bench.example/</link><description>Bench feed</description></channel>\n";
        for (unsigned i = 0; i < items; ++i)
        {
            const std::string n = std::to_string(i);
            text += "<item rdf:about=\"http://bench.example/story/" + n + "\"><title>Story " + n +
                    "</title><link>http://bench.example/story/" + n + "</link><description>" +
                    Description(i) +
                    "</description><dc:creator>Desk</dc:creator><dc:subject>News</dc:subject>"
                    "<dc:date>2006-01-02T15:04:05Z</dc:date></item>\n";
        }
        text += "</rdf:RDF>\n";
    }
    else
    {
        text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                "<title>Bench</title><subtitle>Atom</subtitle><link href=\"http://bench.example/\"/>"
                "<updated>2006-01-02T15:04:05Z</updated>\n";
        for (unsigned i = 0; i < items; ++i)
        {
            const std::string n = std::to_string(i);
            text += "<entry><title>Story " + n + "</title><link href=\"http://bench.example/story/" + n +
                    "\"/><link rel=\"enclosure\" href=\"http://bench.example/audio/" + n +
                    ".mp3\" length=\"123456\"/><category term=\"news\"/><modified>2006-01-02T15:04:05Z"
                    "</modified><summary>" +
                    Description(i) + "</summary><content type=\"text\">" + Description(i) +
                    "</content></entry>\n";
        }
        text += "</feed>\n";
    }
    return text;
}

// Best of `runs` wall-clock timings, in seconds.
double BestSeconds(unsigned runs, const std::function<void()>& work)
{
    double best = 1e9;
    for (unsigned i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

void ParseOrExit(const std::string& path, unsigned expectedItems)
{
    CFeedStore store;
    CDiskFile file(path.c_str());
    if (!store.ParseFile(file, /*showErrors=*/false) || store.GetItems().size() != expectedItems)
    {
        std::fprintf(stderr, "parse of %s went wrong (%zu items)\n", path.c_str(), store.GetItems().size());
        std::exit(1);
    }
}

double TimeParseFile(const std::string& path, unsigned expectedItems, unsigned runs)
{
    return BestSeconds(runs, [&] { ParseOrExit(path, expectedItems); });
}

// The XML library alone, with the settings the document layer uses for a feed's first attempt.
double TimeXercesAlone(const std::string& path, unsigned runs)
{
    return BestSeconds(runs, [&] {
        CSafeEntityResolver resolver;
        xercesc::SecurityManager securityManager;
        securityManager.setEntityExpansionLimit(
            CXmlDocument::EntityExpansionLimit(std::filesystem::file_size(path)));
        xercesc::HandlerBase errorHandler;
        xercesc::XercesDOMParser parser;
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
        parser.setDoNamespaces(true);
        parser.setDoSchema(true);
        parser.setValidationSchemaFullChecking(false);
        parser.setCreateEntityReferenceNodes(true);
        parser.setLoadExternalDTD(false);
        parser.setLoadSchema(false);
        parser.setDisableDefaultEntityResolution(true);
        parser.setXMLEntityResolver(&resolver);
        parser.setSecurityManager(&securityManager);
        parser.setErrorHandler(&errorHandler);
        parser.parse(path.c_str());
        if (parser.getDocument() == nullptr || parser.getDocument()->getDocumentElement() == nullptr)
        {
            std::fprintf(stderr, "library parse of %s failed\n", path.c_str());
            std::exit(1);
        }
    });
}

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes; -1 when it cannot be read.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
    {
        if (line.rfind(prefix, 0) == 0)
        {
            return std::atoll(line.c_str() + prefix.size()) * 1024;
        }
    }
    return -1;
}

// The ways the large feed is read: ParseFile (streamed); the whole tree loaded, then walked by the
// tree parsers; the XML library's DOM alone.
const char* const kWays[] = {"ParseFile", "whole tree", "library"};
// ParseFile of the feed cut off in an item: every item before the cut, as a partial document.
const char* const kCutWay = "cut off";

void ReadOneWay(const std::string& way, const std::string& path, unsigned items)
{
    if (way == kWays[0])
    {
        ParseOrExit(path, items);
    }
    else if (way == kCutWay)
    {
        CFeedStore store;
        CDiskFile file(path.c_str());
        if (!store.ParseFile(file, /*showErrors=*/false) || !store.IsPartialDocument() ||
            store.GetItems().size() != items)
        {
            std::fprintf(stderr, "partial parse of %s went wrong (%zu items)\n", path.c_str(),
                         store.GetItems().size());
            std::exit(1);
        }
    }
    else if (way == kWays[1])
    {
        CXmlDocument document;
        CFeedStore store;
        if (!document.LoadFile(path.c_str()) || document.GetDocumentElement() == nullptr)
        {
            std::fprintf(stderr, "whole-tree load of %s failed\n", path.c_str());
            std::exit(1);
        }
        store.ParseDocument(new CXmlNode(document.GetDocumentElement()));
        if (store.GetItems().size() != items)
        {
            std::fprintf(stderr, "whole-tree walk of %s went wrong\n", path.c_str());
            std::exit(1);
        }
    }
    else
    {
        TimeXercesAlone(path, 1);
    }
}

// The child's part of a memory measurement: how far one read raises the resident size above what
// the fresh process held before it, in bytes, written to standard output.
int MeasurePeak(const std::string& way, const std::string& path, unsigned items)
{
    const long long before = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark starts from here
    ReadOneWay(way, path, items);
    const long long peak = StatusBytes("VmHWM");
    std::printf("%lld\n", before < 0 || peak < 0 ? -1LL : peak - before);
    return 0;
}

// Runs MeasurePeak in a fresh process of this program, so that no earlier parse has left its heap
// resident; -1 when it cannot be measured.
long long PeakBytesOf(const char* way, const std::string& path, unsigned items)
{
    int channel[2];
    if (pipe(channel) != 0)
    {
        return -1;
    }
    const std::string count = std::to_string(items);
    const char* argv[] = {"/proc/self/exe", "--peak", way, path.c_str(), count.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    char text[64] = {};
    const ssize_t length = spawned == 0 ? read(channel[0], text, sizeof(text) - 1) : -1;
    close(channel[0]);
    int status = 0;
    if (spawned == 0)
    {
        waitpid(child, &status, 0);
    }
    return length > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atoll(text) : -1;
}

// The large feed: an RSS 2.0 file of at least `bytes`, read each way. The timings take turns, so
// that a busy moment of the machine falls on all of them alike; the best of each counts.
void ReportLargeFeed(const std::string& dir, std::size_t bytes)
{
    const std::size_t perItem = MakeFeed(Kind::Rss, 1000).size() / 1000;
    const unsigned items = static_cast<unsigned>(bytes / perItem + 1);
    const std::string path = dir + "/large.xml";
    const std::string cutPath = dir + "/large-cut.xml";
    std::size_t size = 0;
    {
        const std::string text = MakeFeed(Kind::Rss, items);
        size = text.size();
        std::ofstream(path, std::ios::binary) << text;
        // The connection closed in the middle of one more item.
        std::ofstream(cutPath, std::ios::binary)
            << text.substr(0, text.rfind("</channel>")) << "<item><title>Story cut</title><descrip";
    }
    constexpr std::size_t kWayCount = sizeof(kWays) / sizeof(kWays[0]);
    double best[kWayCount];
    std::fill(best, best + kWayCount, 1e9);
    for (int round = 0; round < 5; ++round)
    {
        for (std::size_t way = 0; way < kWayCount; ++way)
        {
            best[way] = std::min(best[way], BestSeconds(1, [&] { ReadOneWay(kWays[way], path, items); }));
        }
    }
    std::printf("RSS 2.0, %u items, %.1f MB (best of 5; peak memory above the process's own, in a fresh "
                "process):\n",
                items, static_cast<double>(size) / 1e6);
    for (std::size_t way = 0; way < kWayCount; ++way)
    {
        const double peak = static_cast<double>(PeakBytesOf(kWays[way], path, items));
        std::printf("  %-10s %7.3f s (%.2fx the whole tree's)   peak %5.0f MB = %5.2fx the file\n",
                    kWays[way], best[way], best[way] / best[1], peak / 1e6, peak / static_cast<double>(size));
    }
    const double wholePeak = static_cast<double>(PeakBytesOf(kWays[0], path, items));
    const double cutPeak = static_cast<double>(PeakBytesOf(kCutWay, cutPath, items));
    std::printf("  %-10s %7.3f s                            peak %5.0f MB = %5.2fx the whole feed's\n",
                kCutWay, BestSeconds(3, [&] { ReadOneWay(kCutWay, cutPath, items); }), cutPeak / 1e6,
                cutPeak / wholePeak);
    std::printf(
        "  goals for ParseFile: peak <= 8x the file, time <= 1.10x the whole tree's; cut off: peak <= "
        "1.10x the whole feed's\n");
}

// A document of a few hundred bytes whose entities fan out. `inAttribute` puts the expansion in an
// attribute value, where the parser gives no callback.
std::string FanOut(const std::string& innermost, int levels, bool inAttribute)
{
    const std::string top = "&e" + std::to_string(levels) + ";";
    return quenlark::test::EntityFanOutDoctype("rss", innermost, levels) +
           (inAttribute ? "<rss version=\"" + top + "\"/>"
                        : "<rss><channel><title>" + top + "</title></channel></rss>");
}

// Small documents whose entities fan out: each must cost ParseFile no more than 50 ms.
void ReportEntityFanOut(const std::string& dir)
{
    struct Hostile
    {
        const char* name;
        std::string text;
    };
    const Hostile documents[] = {
        {"short text, 9 levels, in the text", FanOut("lol", 9, false)},
        {"short text, 9 levels, in an attribute", FanOut("lol", 9, true)},
        {"600 bytes, 4 levels, in the text", FanOut(std::string(600, 'y'), 4, false)},
        {"600 bytes, 4 levels, in an attribute", FanOut(std::string(600, 'y'), 4, true)},
    };
    std::printf("Entity fan-out, ParseFile on documents under 1 KB (median of 5; goal <= 50 ms each):\n");
    double worst = 0;
    for (const Hostile& document : documents)
    {
        const std::string path = dir + "/fan-out.xml";
        std::ofstream(path, std::ios::binary) << document.text;
        // The parser reports each refusal on standard error; those lines are not the figures.
        std::fflush(stderr);
        const int savedStderr = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDERR_FILENO);
        close(nowhere);
        std::vector<double> times;
        for (int run = 0; run < 5; ++run)
        {
            times.push_back(BestSeconds(1, [&] {
                CFeedStore store;
                CDiskFile file(path.c_str());
                store.ParseFile(file, /*showErrors=*/false);
            }));
        }
        std::fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        std::sort(times.begin(), times.end());
        worst = std::max(worst, times[2]);
        std::printf("  %-40s %4zu bytes  %7.2f ms\n", document.name, document.text.size(), times[2] * 1e3);
    }
    std::printf("  worst %.2f ms\n", worst * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    CXercesPlatformGuard guard; // the library stays initialised for the whole run, as in the program
    if (argc == 5 && std::string(argv[1]) == "--peak")
    {
        return MeasurePeak(argv[2], argv[3], static_cast<unsigned>(std::atol(argv[4])));
    }
    char pattern[] = "/tmp/quenlark-feedbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;

    std::printf("%-8s %7s %9s %10s %9s %12s\n", "kind", "items", "MB", "seconds", "MB/s", "items/s");
    std::string rss10k;
    for (Kind kind : {Kind::Rss, Kind::Rdf, Kind::Atom})
    {
        double seconds1k = 0;
        for (unsigned items : {1000u, 10000u})
        {
            const std::string path = dir + "/" + KindName(kind)[0] + std::to_string(items) + ".xml";
            const std::string text = MakeFeed(kind, items);
            std::ofstream(path, std::ios::binary) << text;
            const double seconds = TimeParseFile(path, items, items == 1000 ? 15 : 5);
            const double megabytes = text.size() / 1e6;
            std::printf("%-8s %7u %9.2f %10.4f %9.1f %12.0f\n", KindName(kind), items, megabytes, seconds,
                        megabytes / seconds, items / seconds);
            if (items == 1000)
            {
                seconds1k = seconds;
            }
            else
            {
                std::printf("%-8s 10x items took %.1fx the time\n", KindName(kind), seconds / seconds1k);
            }
            if (kind == Kind::Rss && items == 10000)
            {
                rss10k = path;
            }
        }
    }

    const double ours = TimeParseFile(rss10k, 10000, 5);
    const double library = TimeXercesAlone(rss10k, 5);
    std::printf("RSS 2.0 10000 items: ParseFile %.4f s, XML library alone %.4f s, ratio %.2f (goal < 3)\n",
                ours, library, ours / library);

    ReportLargeFeed(dir, 30 * 1000 * 1000);
    ReportEntityFanOut(dir);

    std::filesystem::remove_all(dir);
    return 0;
}
