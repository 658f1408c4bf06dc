// Feed parsing throughput: RSS 2.0, RDF and Atom files of 1,000 and 10,000 items through
// CFeedStore::ParseFile, and the 10,000-item RSS file through the XML library alone for comparison.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "feeds/CFeedStore.h"
#include "foundation/CDiskFile.h"
#include "foundation/CSafeEntityResolver.h"
#include "foundation/CXercesPlatformGuard.h"
#include "foundation/CXmlDocument.h"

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

double TimeParseFile(const std::string& path, unsigned expectedItems, unsigned runs)
{
    return BestSeconds(runs,
                       [&]
                       {
                           CFeedStore store;
                           CDiskFile file(path.c_str());
                           if (!store.ParseFile(file, /*showErrors=*/false) ||
                               store.GetItems().size() != expectedItems)
                           {
                               std::fprintf(stderr, "parse of %s went wrong (%zu items)\n", path.c_str(),
                                            store.GetItems().size());
                               std::exit(1);
                           }
                       });
}

// The XML library alone, with the settings the document layer uses for a feed's first attempt.
double TimeXercesAlone(const std::string& path, unsigned runs)
{
    return BestSeconds(runs,
                       [&]
                       {
                           CSafeEntityResolver resolver;
                           xercesc::SecurityManager securityManager;
                           securityManager.setEntityExpansionLimit(CXmlDocument::kMaxEntityExpansions);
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
                           if (parser.getDocument() == nullptr ||
                               parser.getDocument()->getDocumentElement() == nullptr)
                           {
                               std::fprintf(stderr, "library parse of %s failed\n", path.c_str());
                               std::exit(1);
                           }
                       });
}

} // namespace

int main()
{
    CXercesPlatformGuard guard; // the library stays initialised for the whole run, as in the program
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

    std::filesystem::remove_all(dir);
    return 0;
}
