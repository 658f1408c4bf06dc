/*
 * Exercises CXmlDocument's loading, saving, importing and resource bounds, along with the memory
 * manager and platform guard it relies on. Each fixture test holds a CXercesPlatformGuard and a
 * TempDir, so the library stays initialised and files land in a fresh folder. Stderr is captured
 * around calls that print parser diagnostics, so the test can either inspect those diagnostics or
 * discard them. Loads go through LoadFile or LoadMemory, and outcomes are read back through
 * GetDocumentElement, GetRefused, GetSawFatalError and GetErrorText. Saves are checked by reading
 * the written bytes and the folder's entries. Several cases need POSIX facilities: FIFOs, resource
 * limits, loopback sockets and a small tmpfs.
 */
#include "foundation/xml/CXmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "foundation/xml/CXmlMemoryManager.h"
#include "foundation/xml/CXmlString.h"
#include "tests/support/EntityFanOut.h"
#include "tests/support/FifoWait.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/TempDir.h"

using quenlark::test::EntityFanOutDoctype;
using quenlark::test::ReadFileText;
using quenlark::test::SmallTmpfs;
using quenlark::test::TempDir;

namespace
{

// The guard is declared before the folder, so it is constructed first and the library is ready
// before anything else in the fixture runs.
class CXmlDocumentTest : public ::testing::Test
{
protected:
    // Keeps the library initialised across the wrappers of a test, as the main frame does.
    CXercesPlatformGuard m_guard;
    // Scratch folder for one test: File builds a path inside it without creating anything, Write
    // also creates the file with the given content and returns its path, and Path names the
    // folder, whose entry count several tests check.
    TempDir m_dir;
};

// Returns the gathered text of the root element, or the marker "<no root>", so a failed load shows
// up as a readable mismatch in an assertion instead of a null dereference.
std::string RootText(const CXmlDocument& doc)
{
    if (doc.GetDocumentElement() == nullptr)
    {
        return "<no root>";
    }
    return CXmlNode(doc.GetDocumentElement()).GetTextUtf8().GetString();
}

// Wraps innermost in depth nested <a> elements; depth 2 with the default gives <a><a>x</a></a>, so
// the deepest element sits at level depth, or depth + 1 when innermost is itself an element such
// as <b/>.
std::string Nested(unsigned depth, const std::string& innermost = "x")
{
    std::string text;
    // Each level adds 3 bytes for <a> and 4 for </a>, hence 7 per level.
    text.reserve(depth * 7 + innermost.size());
    for (unsigned i = 0; i < depth; ++i)
    {
        text += "<a>";
    }
    text += innermost;
    for (unsigned i = 0; i < depth; ++i)
    {
        text += "</a>";
    }
    return text;
}

// Elapsed seconds on the monotonic clock, used to put a ceiling on how long a load may take.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(CXmlDocumentTest, MissingFileLeavesNoRoot)
{
    // The return value is not checked here; only the absence of a root matters after loading a
    // path that does not exist.
    CXmlDocument doc;
    testing::internal::CaptureStderr();
    doc.LoadFile(m_dir.File("missing.xml").c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(doc.GetDocumentElement(), nullptr);
}

// A FIFO, a directory with an XML name and a character device must each be turned away by type:
// the load returns false, holds no root, marks itself refused and says "not a regular file".
TEST_F(CXmlDocumentTest, OnlyARegularFileIsLoaded)
{
    const std::string fifo = m_dir.File("doc.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir.File("folder.xml");
    std::filesystem::create_directory(folder);
    // /dev/zero yields bytes without end if read, so only a refusal by file type lets that case
    // finish.
    for (const std::string& path : {fifo, folder, std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        CXmlDocument doc;
        bool loaded = true;
        testing::internal::CaptureStderr();
        // Every path, including the ones that are not the FIFO, is loaded inside
        // EndsWithoutAWriter given the FIFO path, and its result must be true each time.
        EXPECT_TRUE(quenlark::test::EndsWithoutAWriter(fifo, [&] { loaded = doc.LoadFile(path.c_str()); }));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded);
        EXPECT_EQ(doc.GetDocumentElement(), nullptr);
        EXPECT_TRUE(doc.GetRefused()) << "no other load settings would help";
        EXPECT_NE(std::string(doc.GetErrorText().GetString()).find("not a regular file"), std::string::npos)
            << doc.GetErrorText().GetString();
    }
}

TEST_F(CXmlDocumentTest, MismatchedEndTagIsReportedAndCallerDecidesByRoot)
{
    const std::string path = m_dir.Write("broken.xml", "<rss>\n<channel><title>t</title></chanel>\n</rss>\n");
    CXmlDocument doc;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(doc.LoadFile(path.c_str()));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Fatal Error at file \"" + path + "\", line 2, column"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("   Message: "), std::string::npos) << errors;
    // The object says the same: where, and that the document ends there.
    EXPECT_TRUE(doc.GetSawFatalError());
    // rfind(prefix, 0) == 0 is a starts-with test: the error text must begin with the line and
    // column of the fault.
    EXPECT_EQ(std::string(doc.GetErrorText().GetString()).rfind("line 2, column 28: ", 0), 0u)
        << doc.GetErrorText().GetString();

    // A later successful load clears both the fatal flag and the error text, so neither one
    // carries over from the broken load.
    ASSERT_TRUE(doc.LoadMemory("<rss/>"));
    EXPECT_FALSE(doc.GetSawFatalError());
    EXPECT_TRUE(doc.GetErrorText().IsEmpty());
}

TEST_F(CXmlDocumentTest, SecondLoadReplacesFirstDocument)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadMemory("<first>1</first>"));
    // The second load goes through a file while the first came from memory, so replacement is
    // checked across both sources.
    ASSERT_TRUE(doc.LoadFile(m_dir.Write("second.xml", "<second>2</second>").c_str()));
    EXPECT_EQ(CXmlNode(doc.GetDocumentElement()).GetNodeNameUtf8().GetString(), std::string("second"));
    EXPECT_EQ(RootText(doc), "2");

    // A failed load leaves nothing of the earlier document behind either.
    testing::internal::CaptureStderr();
    doc.LoadFile(m_dir.File("missing.xml").c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(doc.GetDocumentElement(), nullptr);
}

TEST_F(CXmlDocumentTest, SavedFileIsIndentedWithoutByteOrderMarkAndRoundTripsUtf8)
{
    // The text mixes sequences of two, three and four UTF-8 bytes, so the round trip covers every
    // multi-byte length.
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7 \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string path = m_dir.File("out \xC3\xA9t\xC3\xA9.xml"); // non-ASCII file name, C locale
    {
        // The braces end the writing document's life before the saved file is read back.
        CXmlDocument doc("config");
        ASSERT_NE(doc.GetDocumentElement(), nullptr);
        xercesc::DOMDocument* dom = doc.GetDocument();
        xercesc::DOMElement* child = dom->createElement(CXmlString("feed").GetUnicode());
        child->setAttribute(CXmlString("title").GetUnicode(), CXmlString(text.c_str()).GetUnicode());
        child->appendChild(dom->createTextNode(CXmlString(text.c_str()).GetUnicode()));
        doc.GetDocumentElement()->appendChild(child);
        ASSERT_TRUE(doc.SaveFile(path.c_str()));
    }

    const std::string saved = ReadFileText(path);
    ASSERT_FALSE(saved.empty());
    // rfind with position 0 checks that the file starts with the declaration itself, so there are
    // no leading bytes before it.
    EXPECT_EQ(saved.rfind("<?xml", 0), 0u) << "no byte-order mark before the declaration";
    EXPECT_NE(saved.find("UTF-8"), std::string::npos);
    // A newline followed by two spaces before <feed shows the child was written on its own line
    // with one level of indentation.
    EXPECT_NE(saved.find("\n  <feed"), std::string::npos) << saved;
    EXPECT_NE(saved.find(text), std::string::npos) << "text is written as UTF-8";

    CXmlDocument loaded;
    // This time the path reaches LoadFile in the UTF-16 form from CXmlString rather than as a char
    // string, so a non-ASCII path has to survive that conversion.
    ASSERT_TRUE(loaded.LoadFile(CXmlString(path.c_str()).GetUnicode()));
    ASSERT_NE(loaded.GetDocumentElement(), nullptr);
    CXmlNode feed(
        loaded.GetDocumentElement()->getElementsByTagName(CXmlString("feed").GetUnicode())->item(0));
    EXPECT_EQ(feed.GetTextUtf8().GetString(), text);
    EXPECT_EQ(feed.GetAttributeText("title").GetString(), text);
}

TEST_F(CXmlDocumentTest, TextWithIllFormedBytesIsSavedWhole)
{
    // A path from the file system may hold any bytes; the saved attribute keeps all of it.
    const std::string path = "/music/caf\xE9/show \xE2\x82 end.mp3";
    // Each ill-formed run in the path comes back as one fixed three-byte sequence, while every
    // well-formed byte around it is kept, so the attribute is saved whole instead of being cut
    // short.
    const std::string expected = "/music/caf\xEF\xBF\xBD/show \xEF\xBF\xBD end.mp3";
    const std::string file = m_dir.File("out.xml");
    {
        CXmlDocument doc("config");
        doc.GetDocumentElement()->setAttribute(CXmlString("path").GetUnicode(),
                                               CXmlString(path.c_str()).GetUnicode());
        ASSERT_TRUE(doc.SaveFile(file.c_str()));
    }
    CXmlDocument loaded;
    ASSERT_TRUE(loaded.LoadFile(file.c_str()));
    EXPECT_EQ(CXmlNode(loaded.GetDocumentElement()).GetAttributeText("path").GetString(), expected);
}

// Saving over an existing file keeps its mode when none is given (0640 stays 0640), a given mode
// replaces the old one (0644 becomes 0600), and a new file takes the given mode.
TEST_F(CXmlDocumentTest, SaveKeepsOrSetsFileMode)
{
    const std::string kept = m_dir.Write("kept.xml", "<old/>");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    const std::string secret = m_dir.Write("auth.xml", "<old/>");
    ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
    const std::string fresh = m_dir.File("fresh.xml");

    CXmlDocument doc("new");
    ASSERT_TRUE(doc.SaveFile(kept.c_str()));
    ASSERT_TRUE(doc.SaveFile(secret.c_str(), 0600));
    ASSERT_TRUE(doc.SaveFile(fresh.c_str(), 0600));

    struct Case
    {
        std::string path;
        mode_t mode;
    } cases[] = {{kept, 0640}, {secret, 0600}, {fresh, 0600}};
    for (const Case& c : cases)
    {
        struct stat info = {};
        ASSERT_EQ(::stat(c.path.c_str(), &info), 0) << c.path;
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits of st_mode.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
        EXPECT_NE(ReadFileText(c.path).find("<new/>"), std::string::npos) << c.path;
    }
    // Only the three targets: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 3);
}

TEST_F(CXmlDocumentTest, FailedSaveLeavesOldFileIntact)
{
    const std::string oldContent = "<?xml version=\"1.0\"?><old>keep me</old>";
    const std::string path = m_dir.Write("config.xml", oldContent);
    CXmlDocument doc("config");
    // 2000 empty entry elements push the output well past the 4096-byte limit set below, so the
    // write has to stop part way.
    for (int i = 0; i < 2000; ++i)
    {
        doc.GetDocumentElement()->appendChild(
            doc.GetDocument()->createElement(CXmlString("entry").GetUnicode()));
    }

    // A file size limit stands in for a full disk: the write stops part way.
    struct rlimit previous = {};
    // The old limit and the old SIGXFSZ handler are saved so both can be restored right after the
    // save. Ignoring SIGXFSZ makes the over-limit write fail with EFBIG instead of the signal's
    // default action, which would end the test process.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered; rlim_max keeps its old value, which lets the later setrlimit
    // raise the soft limit back.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool saved = doc.SaveFile(path.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    // The diagnostic on stderr names the target file.
    EXPECT_NE(errors.find("config.xml"), std::string::npos) << errors;
    // The old bytes survive and the folder still holds only config.xml, so the failed save neither
    // truncated the target nor left a partial file beside it.
    EXPECT_EQ(ReadFileText(path), oldContent);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
    // The system's reason is the object's error text, not only a line on standard error.
    EXPECT_EQ(doc.GetErrorText().GetString(),
              "Cannot save XML file \"" + path + "\": " + std::strerror(EFBIG));

    // A folder that does not exist fails the same way, with nothing created.
    testing::internal::CaptureStderr();
    const std::string nowhere = m_dir.File("no/such/folder.xml");
    // The parent folder does not exist, so the save fails with ENOENT, and the error text carries
    // that reason in the same format.
    EXPECT_FALSE(doc.SaveFile(nowhere.c_str()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(doc.GetErrorText().GetString(),
              "Cannot save XML file \"" + nowhere + "\": " + std::strerror(ENOENT));

    // A later save that succeeds leaves no old reason behind.
    EXPECT_TRUE(doc.SaveFile(path.c_str()));
    EXPECT_TRUE(doc.GetErrorText().IsEmpty());
}

// Same check as the size-limit case but on a file system that really runs out of space; the test
// is skipped when the 16 KiB tmpfs cannot be mounted.
TEST_F(CXmlDocumentTest, SaveOntoAFullDiskSaysSoAndKeepsTheOldFile)
{
    const std::string folder = m_dir.File("small");
    // 16 * 1024 = 16384 bytes is less than 2000 <item/> lines need once indented, at about ten
    // bytes each, or roughly 20000.
    SmallTmpfs disk(folder, 16 * 1024);
    if (!disk.Mounted())
    {
        GTEST_SKIP() << "no small file system to fill: " << disk.Why();
    }
    const std::string oldContent = "<?xml version=\"1.0\"?><old>keep me</old>";
    const std::string path = folder + "/download.xml";
    {
        // The temporary ofstream is flushed and closed at the end of the statement, so the old
        // content is on disk before the save begins.
        std::ofstream(path) << oldContent;
    }
    CXmlDocument doc("download");
    for (int i = 0; i < 2000; ++i)
    {
        doc.GetDocumentElement()->appendChild(
            doc.GetDocument()->createElement(CXmlString("item").GetUnicode()));
    }

    testing::internal::CaptureStderr();
    EXPECT_FALSE(doc.SaveFile(path.c_str()));
    testing::internal::GetCapturedStderr();
    // The reason is compared as literal text, so this expectation depends on the C library's
    // English wording for ENOSPC.
    EXPECT_EQ(doc.GetErrorText().GetString(),
              "Cannot save XML file \"" + path + "\": No space left on device");
    EXPECT_EQ(ReadFileText(path), oldContent);
    // One entry left means no partial file was left beside the target on the full disk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(CXmlDocumentTest, MemoryBufferIsReadOnlyWithinItsLength)
{
    const std::string text = "<r>ab</r>";
    // Exactly sized, no terminating NUL: reading past it is caught by the address sanitizer.
    auto exact = std::make_unique<char[]>(text.size());
    std::memcpy(exact.get(), text.data(), text.size());
    CXmlDocument doc;
    // The string_view carries the length, so no terminator is needed and none is present.
    ASSERT_TRUE(doc.LoadMemory(std::string_view(exact.get(), text.size())));
    EXPECT_EQ(RootText(doc), "ab");

    // Bytes after the given length would be a second root: they must not be seen.
    const std::string longer = text + "<second/>";
    testing::internal::CaptureStderr();
    // The view covers only <r>ab</r>; reading on into the second root would put a diagnostic on
    // stderr, which must stay empty.
    ASSERT_TRUE(doc.LoadMemory(std::string_view(longer.data(), text.size())));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(RootText(doc), "ab");
}

// Every way of naming a local file is tried, both from a file and from memory: a general entity by
// URL, by path and by relative name, a parameter entity that pulls in a DTD, and an external DTD
// subset. The secret text must not appear in the tree or in any diagnostic.
TEST_F(CXmlDocumentTest, ExternalResourcesNamingLocalFilesAreNotRead)
{
    const std::string secret = m_dir.Write("secret.txt", "TOPSECRET");
    // evil.dtd declares an external entity and an internal one whose value is the secret itself,
    // so reading the DTD at all would leak the text even if its external entity were skipped.
    m_dir.Write("evil.dtd", "<!ENTITY leak SYSTEM \"file://" + secret + "\">\n<!ENTITY inner \"TOPSECRET\">");
    const std::string dtd = m_dir.File("evil.dtd");
    struct Case
    {
        const char* name;
        std::string document;
    } cases[] = {
        {"general entity, absolute URL",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>a&x;b</r>"},
        {"general entity, plain path", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r>a&x;b</r>"},
        {"general entity, relative to the document",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>a&x;b</r>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r>a&inner;&leak;b</r>"},
        {"external DTD", "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r>a&inner;&leak;b</r>"},
    };
    for (const Case& c : cases)
    {
        for (bool fromFile : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? " (file)" : " (memory)"));
            CXmlDocument doc;
            testing::internal::CaptureStderr();
            if (fromFile)
            {
                // Loading from a file gives the relative "secret.txt" case a base folder that
                // actually contains the secret.
                doc.LoadFile(m_dir.Write("doc.xml", c.document).c_str());
            }
            else
            {
                doc.LoadMemory(c.document.c_str());
            }
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(errors.find("TOPSECRET"), std::string::npos);
            // Each document still has to load with a root whose text begins with the "a" before
            // the reference, so skipping the resource costs nothing that comes before it.
            ASSERT_NE(doc.GetDocumentElement(), nullptr) << errors;
            EXPECT_EQ(RootText(doc).find("TOPSECRET"), std::string::npos) << RootText(doc);
            EXPECT_EQ(RootText(doc).rfind("a", 0), 0u);
        }
    }
}

TEST_F(CXmlDocumentTest, NothingANetworkDocumentNamesIsFetched)
{
    // A loopback listener that only counts connection attempts: the parser must make none.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed address leaves port 0, so the kernel picks a free port, and getsockname reads
    // that port back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    std::atomic<bool> stop{false};
    std::atomic<int> hits{0};
    // The counting thread polls in 20 ms slices so it notices stop promptly; each accepted
    // connection counts as one fetch attempt and is closed at once.
    std::thread counting([&] {
        while (!stop)
        {
            pollfd waiting = {listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) > 0)
            {
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection >= 0)
                {
                    ++hits;
                    ::close(connection);
                }
            }
        }
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // The cases cover an external DTD named by SYSTEM and by PUBLIC id, an external general
    // entity, an external parameter entity, and both XML Schema location hints.
    const std::string documents[] = {
        "<!DOCTYPE rss SYSTEM \"" + base + "/rss.dtd\"><rss>a&x;</rss>",
        "<!DOCTYPE rss PUBLIC \"-//X//DTD RSS 0.91//EN\" \"" + base + "/rss.dtd\"><rss>a</rss>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + base + "/x\">]><r>a&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + base + "/p\"> %p;]><r>a</r>",
        "<r xmlns=\"urn:x\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"urn:x " +
            base + "/s.xsd\">a</r>",
        "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"" + base +
            "/n.xsd\">a</r>",
        // Nothing listens on port 1, and the name cannot resolve: neither may make the load wait.
        "<!DOCTYPE rss SYSTEM \"http://127.0.0.1:1/x.dtd\"><rss>a</rss>",
        "<!DOCTYPE rss SYSTEM \"http://unreachable.invalid/x.dtd\"><rss>a</rss>",
    };
    for (const std::string& document : documents)
    {
        SCOPED_TRACE(document);
        const auto start = std::chrono::steady_clock::now();
        CXmlDocument doc;
        testing::internal::CaptureStderr();
        doc.LoadMemory(document.c_str());
        testing::internal::GetCapturedStderr();
        // Under a second per load means no case waited on a connection, a refused port or a name
        // lookup.
        EXPECT_LT(SecondsSince(start), 1.0);
        // The root text is exactly "a", so references that could not be resolved add nothing to
        // it.
        EXPECT_EQ(RootText(doc), "a");
    }
    stop = true;
    // The thread is joined before the listener is closed, so it never polls a closed descriptor.
    counting.join();
    ::close(listener);
    EXPECT_EQ(hits.load(), 0);
}

TEST_F(CXmlDocumentTest, EntityFanOutIsRefusedAndWhatItTookIsGivenBack)
{
    // The doctype declares the nested entities that &e9; below refers to; as the comment further
    // down says, a full expansion would ask for 10^9 of them.
    const std::string laughs = EntityFanOutDoctype("lolz", "lol", 9);
    // One large entity referenced many times grows quadratically, under any expansion count: the
    // memory ceiling stops it.
    const std::string large = "<!DOCTYPE q [<!ENTITY big \"" + std::string(200000, 'x') + "\">]>";
    std::string references;
    for (int i = 0; i < 20000; ++i)
    {
        references += "&big;";
    }
    // The nested ones stop at exactly the expansions their size allows (some thousands of the
    // 10^9 they ask for); the large entity at the memory ceiling (some tens of MB of its 4 GB).
    const auto expansionBound = [](const std::string& document) {
        return "more than '" + std::to_string(CXmlDocument::EntityExpansionLimit(document.size())) +
               "' entity expansions";
    };
    const std::string nestedInContent = laughs + "<lolz>&e9;</lolz>";
    const std::string nestedInAttribute = laughs + "<lolz a=\"&e9;\"/>";
    struct Case
    {
        const char* name;
        std::string document;
        bool referenceNodes;
        std::string reason;
    } cases[] = {
        {"nested, in content", nestedInContent, true, expansionBound(nestedInContent)},
        {"nested, in an attribute", nestedInAttribute, true, expansionBound(nestedInAttribute)},
        {"one large entity, many references", large + "<q>" + references + "</q>", false,
         "it needs more memory than its size warrants"},
        {"one large entity, many references in an attribute", large + "<q a=\"" + references + "\"/>", true,
         "it needs more memory than its size warrants"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        testing::internal::CaptureStderr();
        // Only the last argument varies, carried by each case as referenceNodes; the other
        // arguments are the same for every case.
        EXPECT_FALSE(doc.LoadMemory(c.document.c_str(), true, true, false, c.referenceNodes));
        testing::internal::GetCapturedStderr();
        // Refused whole, at its bound, for a reason that other load settings would not change; the
        // memory of the abandoned load is given back (the sanitizers' leak check sees to that).
        EXPECT_EQ(doc.GetDocumentElement(), nullptr);
        EXPECT_TRUE(doc.GetRefused());
        EXPECT_NE(std::string(doc.GetErrorText().GetString()).find(c.reason), std::string::npos)
            << doc.GetErrorText().GetString();
    }

    // Ordinary use of entities stays within the bounds, and a large document may use many.
    CXmlDocument doc;
    // Character references inside an entity value are expanded too, so each &e; yields the UTF-8
    // text compared below, and &amp; becomes a plain ampersand.
    ASSERT_TRUE(doc.LoadMemory("<!DOCTYPE r [<!ENTITY e \"&#xE9;t&#xE9;\">]><r>&e; &amp; &e;</r>"));
    EXPECT_EQ(RootText(doc), "\xC3\xA9t\xC3\xA9 & \xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(doc.GetRefused());
    std::string many = "<!DOCTYPE r [<!ENTITY e \"x\">]><r>";
    // Twice kEntityExpansionsBase references, which the ASSERT_LE below shows still fit within the
    // limit this document's size earns.
    const std::size_t count = 2 * CXmlDocument::kEntityExpansionsBase;
    for (std::size_t i = 0; i < count; ++i)
    {
        many += "<p>some text around &e; as a feed might have it</p>";
    }
    many += "</r>";
    ASSERT_LE(count, CXmlDocument::EntityExpansionLimit(many.size()));
    ASSERT_TRUE(doc.LoadMemory(many));
    // Each paragraph reads as its sentence with &e; turned into x, so the total length is count
    // times that sentence's length.
    EXPECT_EQ(CXmlNode(doc.GetDocumentElement()).GetTextUtf8().GetLength(),
              count * std::strlen("some text around x as a feed might have it"));
}

TEST(CXmlMemoryManagerTest, BlocksNobodyGaveBackGoWithTheManager)
{
    // What a load the library abandons part way leaves allocated; the leak check of the sanitizer
    // build reports it if the manager does not free it.
    auto manager = std::make_unique<CXmlMemoryManager>(1024);
    void* kept = manager->allocate(100);
    void* returned = manager->allocate(200);
    // This 300-byte block is never handed back, so destroying the manager has to free it or the
    // leak check fails.
    manager->allocate(300);
    std::memset(kept, 1, 100);
    manager->deallocate(returned);
    // Live bytes are the 100 kept plus the 300 unreturned, giving 400; the 200 that were given
    // back no longer count.
    EXPECT_EQ(manager->GetLiveBytes(), 400u);
    // 400 live bytes plus 700 more would pass the 1024-byte ceiling given to the constructor, so
    // the allocation throws and the manager records that the limit was hit.
    EXPECT_THROW(manager->allocate(700), xercesc::OutOfMemoryException);
    EXPECT_TRUE(manager->GetLimitReached());
    manager.reset();
}

TEST_F(CXmlDocumentTest, NestingDepthIsBounded)
{
    // The cases straddle kMaxElementDepth: Nested(limit) and Nested(limit - 1, "<b/>") both reach
    // exactly limit levels and load, while one level more in either form is refused.
    const unsigned limit = CXmlDocument::kMaxElementDepth;
    // Many empty and closed siblings must not count as depth.
    std::string wide = "<r>";
    // 3 * limit siblings, alternating self-closed and open-closed forms, keep the depth at two no
    // matter how many there are.
    for (unsigned i = 0; i < limit * 3; ++i)
    {
        wide += (i % 2 == 0) ? "<e/>" : "<f></f>";
    }
    wide += "</r>";
    struct Case
    {
        const char* name;
        std::string document;
        bool accepted;
    } cases[] = {
        {"at the limit", Nested(limit), true},
        {"at the limit, empty innermost", Nested(limit - 1, "<b/>"), true},
        {"wide", wide, true},
        {"one past the limit", Nested(limit + 1), false},
        {"one past the limit, empty innermost", Nested(limit, "<b/>"), false},
        {"hundred thousand levels", Nested(100000), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        testing::internal::CaptureStderr();
        const bool loaded = doc.LoadMemory(c.document);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.accepted);
        EXPECT_EQ(doc.GetDocumentElement() != nullptr, c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(errors, "");
            // Deep text gathering, deep copies and import all work at the limit.
            CXmlNode copy(CXmlNode(doc.GetDocumentElement()));
            EXPECT_EQ(copy.GetTextUtf8().GetLength(),
                      CXmlNode(doc.GetDocumentElement()).GetTextUtf8().GetLength());
            CXmlDocument imported;
            EXPECT_TRUE(imported.ImportDocument(doc.GetDocument()));
        }
        else
        {
            // A refused document has no root and explains itself on stderr.
            EXPECT_NE(errors.find("nested more than"), std::string::npos) << errors;
        }
    }
}

// The handler receives the partly built document, the innermost node still open, and whether the
// document has ended. This one moves each finished <e> into taken and frees it, so the tree never
// grows to the whole input.
TEST_F(CXmlDocumentTest, AProgressHandlerMayTakeWhatIsCompleteWhileTheParseRuns)
{
    std::string text = "<r>";
    std::string expected;
    for (int i = 0; i < 500; ++i)
    {
        text += "<e>" + std::to_string(i) + "</e>";
        expected += std::to_string(i) + ",";
    }
    text += "</r>";
    CXmlDocument doc;
    std::string taken;
    int calls = 0;
    int endings = 0;
    std::size_t mostChildren = 0;
    doc.SetProgressHandler([&](xercesc::DOMDocument& parsed, const xercesc::DOMNode* open, bool ended) {
        ++calls;
        EXPECT_EQ(open == nullptr, ended) << "open until the end of a whole document";
        endings += ended ? 1 : 0;
        // The root may not exist yet on the earliest calls, so there is nothing to take then.
        xercesc::DOMElement* root = parsed.getDocumentElement();
        if (root == nullptr)
        {
            return;
        }
        mostChildren = std::max<std::size_t>(mostChildren, root->getChildNodes()->getLength());
        // A child with a next sibling is complete; at the end all are.
        for (xercesc::DOMNode* child = root->getFirstChild();
             child != nullptr && (ended || child->getNextSibling() != nullptr); child = root->getFirstChild())
        {
            taken += std::string(CXmlNode(child).GetTextUtf8().GetString()) + ",";
            // removeChild detaches the child and release frees it; nothing else refers to it
            // afterwards.
            root->removeChild(child)->release();
        }
    });
    ASSERT_TRUE(doc.LoadMemory(text));
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(endings, 1);
    EXPECT_GT(calls, 2);
    // Fewer than 100 of the 500 children were ever present at once, so the handler ran throughout
    // the parse and not only at its end.
    EXPECT_LT(mostChildren, 100u) << "the tree never held the document whole";
    // Because the final call took every child, the finished document is left with an empty root.
    EXPECT_EQ(doc.GetDocumentElement()->getFirstChild(), nullptr);
}

TEST_F(CXmlDocumentTest, ImportCopiesContentIntoFreshDocument)
{
    CXmlDocument parsed;
    ASSERT_TRUE(
        parsed.LoadMemory("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>"
                          "<!DOCTYPE rss SYSTEM \"http://example.invalid/rss.dtd\" [<!ENTITY who \"W\xE9\">]>"
                          "<rss version=\"2.0\"><channel><title>by "
                          "&who;</title><!--c--><item><![CDATA[<b>]]></item></channel></rss>"));
    ASSERT_NE(parsed.GetDocumentElement(), nullptr);

    CXmlDocument copy;
    // The copy keeps the declaration's encoding and standalone flag and the doctype's system id,
    // each checked below after the source is replaced.
    ASSERT_TRUE(copy.ImportDocument(parsed.GetDocument()));
    parsed.LoadMemory("<other/>"); // the copy does not depend on the parsed document
    xercesc::DOMDocument* dom = copy.GetDocument();
    ASSERT_NE(dom, nullptr);
    CXmlNode root(copy.GetDocumentElement());
    EXPECT_EQ(root.GetNodeNameUtf8().GetString(), std::string("rss"));
    EXPECT_EQ(root.GetAttributeText("version").GetString(), std::string("2.0"));
    // The single Latin-1 byte in the entity value comes back in its two-byte UTF-8 form, and the
    // CDATA content reads as plain text next to it.
    EXPECT_EQ(root.GetTextUtf8().GetString(), std::string("by W\xC3\xA9<b>"));
    ASSERT_NE(dom->getDoctype(), nullptr);
    EXPECT_EQ(CXmlString(dom->getDoctype()->getSystemId()).GetUtf8(),
              std::string("http://example.invalid/rss.dtd"));
    EXPECT_TRUE(dom->getXmlStandalone());
    EXPECT_EQ(CXmlString(dom->getXmlEncoding()).GetUtf8(), std::string("ISO-8859-1"));

    EXPECT_FALSE(copy.ImportDocument(nullptr));
    EXPECT_NE(copy.GetDocumentElement(), nullptr) << "a refused import keeps the held document";
}

TEST_F(CXmlDocumentTest, CreateEmptyAcceptsDoctypeOfAnotherDocument)
{
    CXmlDocument parsed;
    ASSERT_TRUE(parsed.LoadMemory("<!DOCTYPE opml SYSTEM \"opml.dtd\"><opml/>"));
    // The doctype node belongs to another document, yet the new document ends up with a doctype of
    // its own, as the differing pointers show.
    CXmlDocument created(u"opml", nullptr, parsed.GetDocument()->getDoctype());
    ASSERT_NE(created.GetDocumentElement(), nullptr);
    ASSERT_NE(created.GetDocument()->getDoctype(), nullptr);
    EXPECT_NE(created.GetDocument()->getDoctype(), parsed.GetDocument()->getDoctype());

    testing::internal::CaptureStderr();
    // The space makes the element name invalid, so creation fails: the DOM exception is printed,
    // no document exists, and a save on it is refused.
    CXmlDocument invalid(u"bad name");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("DOMException code is:  "), std::string::npos);
    EXPECT_EQ(invalid.GetDocument(), nullptr);
    EXPECT_FALSE(invalid.SaveFile(m_dir.File("x.xml").c_str()));
}

// A plain TEST rather than the fixture, because it needs no live guard at the start and the
// fixture's guard would be counted.
TEST(CXercesPlatformGuardTest, LastGuardTerminatesAndNextInitialisesAgain)
{
    ASSERT_EQ(CXercesPlatformGuard::GetGuardCount(), 0);
    const auto initialised = CXercesPlatformGuard::GetInitializeCount();
    {
        CXercesPlatformGuard first;
        // Copying a guard adds a second holder to the count.
        CXercesPlatformGuard copy(first);
        EXPECT_EQ(CXercesPlatformGuard::GetGuardCount(), 2);
    }
    EXPECT_EQ(CXercesPlatformGuard::GetGuardCount(), 0);
    CXmlDocument doc("again"); // a wrapper alone brings the library back
    EXPECT_NE(doc.GetDocumentElement(), nullptr);
    // Two initialisations since the start: one for the first guard, and one when the document's
    // own guard found the count back at zero.
    EXPECT_EQ(CXercesPlatformGuard::GetInitializeCount(), initialised + 2);
}

TEST_F(CXmlDocumentTest, WrappersComingAndGoingKeepTheLibraryInitialised)
{
    const auto initialised = CXercesPlatformGuard::GetInitializeCount();
    const auto living = CXercesPlatformGuard::GetGuardCount();
    for (int i = 0; i < 3; ++i)
    {
        CXmlDocument doc("r");
        CXmlNode node(doc.GetDocumentElement());
        CXmlNode copy(node);
        // The count rises by three while the document and both node wrappers are alive.
        EXPECT_EQ(CXercesPlatformGuard::GetGuardCount(), living + 3);
    }
    EXPECT_EQ(CXercesPlatformGuard::GetGuardCount(), living);
    // The fixture's own guard keeps the count above zero, so the wrappers coming and going never
    // cause a fresh initialisation.
    EXPECT_EQ(CXercesPlatformGuard::GetInitializeCount(), initialised);
}

} // namespace
