/*
 * Keeps registry-style keys and string values in an XML file under the user's configuration
 * folder. Each public call takes one process-wide mutex and loads the whole file into a Model, a
 * list of StoredKey with their values. It then runs a query, or a change after which the model is
 * written back only if something changed. Keys match by root and by path with ASCII letters
 * folded. A key exists when it is stored or when a stored key lies below it. Data XML cannot carry
 * is hex-encoded in its own attribute, and an unparsable file is renamed aside and treated as
 * empty.
 */
#include "foundation/desktop/CRegistryStore.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"

#include <pwd.h>
#include <unistd.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

using xercesc::DOMElement;

namespace
{

constexpr char16_t kKeySeparator = u'\\';
constexpr const char* kProductFolder = "Quenlark";
constexpr const char* kFileName = "registry.xml";
constexpr const char* kBrokenSuffix = ".broken";

constexpr char16_t kRootTag[] = u"Registry";
constexpr char16_t kKeyTag[] = u"Key";
constexpr char16_t kValueTag[] = u"Value";
constexpr char16_t kRootAttribute[] = u"root";
constexpr char16_t kPathAttribute[] = u"path";
constexpr char16_t kNameAttribute[] = u"name";
constexpr char16_t kDataAttribute[] = u"data";
// Data holding characters XML cannot carry, as four hexadecimal digits per UTF-16 unit.
constexpr char16_t kUtf16Attribute[] = u"utf16";

struct RootName
{
    RegistryRoot root;
    const char16_t* name;
};

// Names for the root attribute. On load, a key with an unknown name is dropped; on save, a root
// missing from the table is written with the first name.
constexpr RootName kRootNames[] = {
    {RegistryRoot::CurrentUser, u"HKEY_CURRENT_USER"},
    {RegistryRoot::ClassesRoot, u"HKEY_CLASSES_ROOT"},
    {RegistryRoot::LocalMachine, u"HKEY_LOCAL_MACHINE"},
};

struct StoredValue
{
    std::u16string name;
    std::u16string data;
};

// path is normalised, so it has no empty parts and no leading or trailing separator; the empty
// path is the root itself.
struct StoredKey
{
    RegistryRoot root;
    std::u16string path;
    std::vector<StoredValue> values;
};

using Model = std::vector<StoredKey>;

// A function-local static, so it exists before first use; it serialises the load, change and save
// of every CRegistryStore in this process.
std::mutex& StoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Only ASCII letters are folded; every other unit compares exactly.
char16_t FoldCase(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsNoCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldCase(x) == FoldCase(y);
           });
}

// `path` lies strictly below `ancestor`.
bool IsBelow(const std::u16string& path, const std::u16string& ancestor)
{
    // Every non-empty path is below the root. Otherwise the unit after the ancestor must be a
    // separator, so A\BC is not below A\B, but A\B\C is.
    if (ancestor.empty())
        return !path.empty();
    return path.size() > ancestor.size() && path[ancestor.size()] == kKeySeparator &&
           EqualsNoCase(path.substr(0, ancestor.size()), ancestor);
}

// Splits on backslashes and rejoins the non-empty parts, so "\A\\B\" becomes "A\B" and "\" becomes
// empty. start can reach path.size(); find then gives npos, the empty last part is skipped, and
// the loop ends.
std::u16string NormalisePath(const std::u16string& path)
{
    std::u16string result;
    std::u16string::size_type start = 0;
    while (start <= path.size())
    {
        std::u16string::size_type end = path.find(kKeySeparator, start);
        if (end == std::u16string::npos)
            end = path.size();
        if (end > start)
        {
            if (!result.empty())
                result += kKeySeparator;
            result.append(path, start, end - start);
        }
        start = end + 1;
    }
    return result;
}

// XML 1.0 carries neither most control characters nor unpaired surrogates.
bool IsXmlSafe(const std::u16string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate must be followed by a low one, and the pair is skipped together; a low
        // surrogate on its own fails.
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            return false;
        }
    }
    return true;
}

// Four uppercase hex digits per UTF-16 unit, most significant first: unit 0x0007 becomes "0007".
std::u16string HexEncode(const std::u16string& text)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex;
    hex.reserve(text.size() * 4);
    for (char16_t c : text)
    {
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += kDigits[(c >> shift) & 0xF];
    }
    return hex;
}

// Reverses HexEncode and also accepts lowercase digits. A length that is not a multiple of 4, or
// any non-hex character, gives nullopt.
std::optional<std::u16string> HexDecode(const std::u16string& hex)
{
    if (hex.size() % 4 != 0)
        return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i < hex.size(); i += 4)
    {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 4; ++j)
        {
            const char16_t c = hex[j];
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                       : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        text += static_cast<char16_t>(value);
    }
    return text;
}

// A null result becomes an empty string.
std::u16string Attribute(const DOMElement* element, const char16_t* name)
{
    const XMLCh* value = element->getAttribute(name);
    return value ? std::u16string(value) : std::u16string();
}

std::optional<RegistryRoot> RootFromName(const std::u16string& name)
{
    for (const RootName& entry : kRootNames)
    {
        if (name == entry.name)
            return entry.root;
    }
    return std::nullopt;
}

const char16_t* RootToName(RegistryRoot root)
{
    for (const RootName& entry : kRootNames)
    {
        if (entry.root == root)
            return entry.name;
    }
    return kRootNames[0].name;
}

// A value with a utf16 attribute takes the decoded text as its data instead of the data attribute,
// and is skipped if that text does not decode. Children other than Value are ignored. Duplicate
// keys in the file stay as separate entries, and FindKey returns the first.
void ReadKey(const DOMElement* element, Model& model)
{
    const std::optional<RegistryRoot> root = RootFromName(Attribute(element, kRootAttribute));
    if (!root)
        return;
    StoredKey key{*root, NormalisePath(Attribute(element, kPathAttribute)), {}};
    for (const DOMElement* child = element->getFirstElementChild(); child;
         child = child->getNextElementSibling())
    {
        if (std::u16string(child->getTagName()) != kValueTag)
            continue;
        StoredValue value{Attribute(child, kNameAttribute), Attribute(child, kDataAttribute)};
        if (child->hasAttribute(kUtf16Attribute))
        {
            std::optional<std::u16string> decoded = HexDecode(Attribute(child, kUtf16Attribute));
            if (!decoded)
                continue;
            value.data = std::move(*decoded);
        }
        key.values.push_back(std::move(value));
    }
    model.push_back(std::move(key));
}

// An unreadable file is kept beside the store for the user instead of being overwritten.
void MoveAside(const CUtf8String& filePath)
{
    CUtf8String broken(filePath);
    broken.Append(kBrokenSuffix);
    std::rename(filePath.GetString(), broken.GetString());
}

enum class ParseResult
{
    Complete,
    Broken,
};

// Parses the store's text. A partial store must not be written back over the full one, so any
// error the parser reported makes the whole file count as broken.
ParseResult ParseModel(const CUtf8String& text, Model& model)
{
    // Namespaces and schema checks are off. The root element must be Registry, and only its Key
    // children are read.
    CXmlDocument document;
    const bool loaded = document.LoadMemory(std::string_view(text.GetString(), text.GetLength()),
                                            /*doNamespaces=*/false, /*doSchema=*/false);
    const DOMElement* root = document.GetDocumentElement();
    if (!loaded || document.GetSawErrors() || !root || std::u16string(root->getTagName()) != kRootTag)
        return ParseResult::Broken;
    for (const DOMElement* child = root->getFirstElementChild(); child;
         child = child->getNextElementSibling())
    {
        if (std::u16string(child->getTagName()) == kKeyTag)
            ReadKey(child, model);
    }
    return ParseResult::Complete;
}

// Reads the whole store; a missing file is an empty store.
bool LoadModel(const CUtf8String& filePath, Model& model)
{
    // Returns false for an empty path or for a file that exists but cannot be opened, so callers
    // change nothing. A missing or broken file gives true with an empty model, so a later save
    // starts a new store.
    model.clear();
    if (filePath.IsEmpty())
        return false;
    if (!CDiskFile::FileExists(filePath.GetString()))
        return true;
    // A file we may not read is not broken: leave it alone and fail.
    CDiskFile file(filePath.GetString(), CDiskFile::kModeRead);
    if (!file.Open())
        return false;
    CUtf8String text;
    file.ReadAll(text);
    file.Close();
    if (ParseModel(text, model) == ParseResult::Broken)
    {
        model.clear();
        MoveAside(filePath);
    }
    return true;
}

// Creates the folder chain, then builds a fresh document from the whole model. Data that passes
// IsXmlSafe goes in the data attribute and any other data goes hex-encoded in utf16. The whole
// file is rewritten each time.
bool SaveModel(const CUtf8String& filePath, const Model& model)
{
    CUtf8String folder;
    if (filePath.IsEmpty() || !CDiskFile(filePath.GetString()).GetDirectory(folder))
        return false;
    CDiskFile folderFile(folder.GetString());
    if (!folderFile.IsDirectory() && !folderFile.CreateDirectories())
        return false;
    CXmlDocument document(kRootTag);
    xercesc::DOMDocument* dom = document.GetDocument();
    DOMElement* root = document.GetDocumentElement();
    if (!dom || !root)
        return false;
    for (const StoredKey& key : model)
    {
        DOMElement* keyElement = dom->createElement(kKeyTag);
        keyElement->setAttribute(kRootAttribute, RootToName(key.root));
        keyElement->setAttribute(kPathAttribute, key.path.c_str());
        for (const StoredValue& value : key.values)
        {
            DOMElement* valueElement = dom->createElement(kValueTag);
            valueElement->setAttribute(kNameAttribute, value.name.c_str());
            if (IsXmlSafe(value.data))
                valueElement->setAttribute(kDataAttribute, value.data.c_str());
            else
                valueElement->setAttribute(kUtf16Attribute, HexEncode(value.data).c_str());
            keyElement->appendChild(valueElement);
        }
        root->appendChild(keyElement);
    }
    return document.SaveFile(filePath.GetString());
}

// A template, so one body serves const and non-const models and returns a pointer of matching
// constness; the first match wins.
template <class AnyModel>
auto FindKey(AnyModel& model, RegistryRoot root, const std::u16string& path) -> decltype(&model.front())
{
    for (auto& key : model)
    {
        if (key.root == root && EqualsNoCase(key.path, path))
            return &key;
    }
    return nullptr;
}

// The empty path always exists. Otherwise a key exists if stored or implied: with only A\B\C
// stored, A and A\B exist too.
bool KeyExists(const Model& model, RegistryRoot root, const std::u16string& path)
{
    if (path.empty())
        return true;
    return std::any_of(model.begin(), model.end(), [&](const StoredKey& key) {
        return key.root == root && (EqualsNoCase(key.path, path) || IsBelow(key.path, path));
    });
}

// The stored entry of an existing key, added when the key exists only through keys below it.
StoredKey& EntryFor(Model& model, RegistryRoot root, const std::u16string& path)
{
    if (StoredKey* key = FindKey(model, root, path))
        return *key;
    // Adds an entry for a key that is only implied, so values can be attached to it.
    model.push_back(StoredKey{root, path, {}});
    return model.back();
}

const StoredValue* FindValue(const StoredKey& key, const std::u16string& name)
{
    for (const StoredValue& value : key.values)
    {
        if (EqualsNoCase(value.name, name))
            return &value;
    }
    return nullptr;
}

// Runs `action` under the store lock; no exception leaves the store.
template <class Action> bool Locked(Action action)
{
    try
    {
        // If the action throws, unwinding destroys the guard and releases the lock before the
        // catch returns false.
        std::lock_guard lock(StoreMutex());
        return action();
    }
    catch (const std::exception&)
    {
        return false;
    }
    catch (const xercesc::DOMException&)
    {
        return false;
    }
    catch (const xercesc::XMLException&)
    {
        return false;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        return false;
    }
}

// A read-modify-write of the file; it is saved only when the change says so.
template <class Change> bool Update(const CUtf8String& filePath, Change change)
{
    return Locked([&] {
        Model model;
        // change returns false to stop without saving, and sets changed only when the model
        // differs, so a call that changes nothing skips the write.
        if (!LoadModel(filePath, model))
            return false;
        bool changed = false;
        if (!change(model, changed))
            return false;
        return !changed || SaveModel(filePath, model);
    });
}

template <class Query> bool Read(const CUtf8String& filePath, Query query)
{
    return Locked([&] {
        Model model;
        // A query never saves, though its load may still move a broken file aside.
        return LoadModel(filePath, model) && query(model);
    });
}

// HOME when set and non-empty, else the password entry of the current user, else empty, which
// makes GetDefaultPath empty too.
CUtf8String HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return CUtf8String(home);
    if (const passwd* entry = getpwuid(getuid()))
        return CUtf8String(entry->pw_dir);
    return CUtf8String();
}

} // namespace

// An empty default path makes every later load and save fail.
CRegistryStore::CRegistryStore() : m_filePath(GetDefaultPath()) {}

CRegistryStore::CRegistryStore(const char* filePath) : m_filePath(filePath) {}

// An absolute XDG_CONFIG_HOME is used as the base; otherwise the base is .config in the home
// folder. kProductFolder and kFileName are then added below the base.
CUtf8String CRegistryStore::GetDefaultPath()
{
    // A relative XDG_CONFIG_HOME is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    CUtf8String base;
    if (config && config[0] == CDiskFile::kPathSeparator)
    {
        base.Assign(config);
    }
    else
    {
        base = HomeFolder();
        if (base.IsEmpty())
            return CUtf8String();
        base = CDiskFile(base.GetString(), ".config").GetPath();
    }
    return CDiskFile(base.GetString(), kProductFolder, kFileName).GetPath();
}

// Only reads the store. It succeeds for stored and implied keys, including the empty path, and
// fills key with the normalised path.
bool CRegistryStore::OpenKey(RegistryRoot root, const std::u16string& path, RegistryKey& key) const
{
    const std::u16string normalised = NormalisePath(path);
    const bool exists =
        Read(m_filePath, [&](const Model& model) { return KeyExists(model, root, normalised); });
    if (exists)
        key = RegistryKey{root, normalised};
    return exists;
}

// Key paths are written unencoded, so a path XML cannot carry is refused. An existing or implied
// key leaves the file untouched; creating A\B stores only A\B, and A exists through it.
bool CRegistryStore::CreateKey(RegistryRoot root, const std::u16string& path, RegistryKey& key)
{
    const std::u16string normalised = NormalisePath(path);
    if (!IsXmlSafe(normalised))
        return false;
    const bool done = Update(m_filePath, [&](Model& model, bool& changed) {
        if (!KeyExists(model, root, normalised))
        {
            model.push_back(StoredKey{root, normalised, {}});
            changed = true;
        }
        return true;
    });
    if (done)
        key = RegistryKey{root, normalised};
    return done;
}

// The root itself cannot be deleted. The key and every stored key below it are removed, so an
// implied key goes away with its descendants. Deleting a missing key returns false without saving.
bool CRegistryStore::DeleteKey(RegistryRoot root, const std::u16string& path)
{
    const std::u16string normalised = NormalisePath(path);
    if (normalised.empty())
        return false;
    return Update(m_filePath, [&](Model& model, bool& changed) {
        if (!KeyExists(model, root, normalised))
            return false;
        std::erase_if(model, [&](const StoredKey& key) {
            return key.root == root && (EqualsNoCase(key.path, normalised) || IsBelow(key.path, normalised));
        });
        changed = true;
        return true;
    });
}

// Only the name is checked, because data that XML cannot carry is hex-encoded on save. An implied
// key first gets its own entry. A same-named value, with case folded, keeps its stored name and
// counts as a change only when its data differs.
bool CRegistryStore::SetString(const RegistryKey& key, const std::u16string& name, const std::u16string& text)
{
    const std::u16string path = NormalisePath(key.path);
    if (!IsXmlSafe(name))
        return false;
    return Update(m_filePath, [&](Model& model, bool& changed) {
        if (!KeyExists(model, key.root, path))
            return false;
        StoredKey& entry = EntryFor(model, key.root, path);
        for (StoredValue& value : entry.values)
        {
            if (EqualsNoCase(value.name, name))
            {
                changed = value.data != text;
                value.data = text;
                return true;
            }
        }
        entry.values.push_back(StoredValue{name, text});
        changed = true;
        return true;
    });
}

// Reads only stored entries; an implied key has no values, so the call returns false.
bool CRegistryStore::GetString(const RegistryKey& key, const std::u16string& name, std::u16string& text) const
{
    const std::u16string path = NormalisePath(key.path);
    return Read(m_filePath, [&](const Model& model) {
        const StoredKey* entry = FindKey(model, key.root, path);
        const StoredValue* value = entry ? FindValue(*entry, name) : nullptr;
        if (!value)
            return false;
        text = value->data;
        return true;
    });
}

// Bytes of UTF-16 data with no terminator: 5 units give 10.
bool CRegistryStore::GetValueSize(const RegistryKey& key, const std::u16string& name,
                                  std::uint32_t& bytes) const
{
    std::u16string text;
    if (!GetString(key, name, text))
        return false;
    bytes = static_cast<std::uint32_t>(text.size() * sizeof(char16_t));
    return true;
}

// Removes every value with that name, case folded. It fails when the key is not stored or when
// nothing was removed, and only a removal saves.
bool CRegistryStore::DeleteValue(const RegistryKey& key, const std::u16string& name)
{
    const std::u16string path = NormalisePath(key.path);
    return Update(m_filePath, [&](Model& model, bool& changed) {
        StoredKey* entry = FindKey(model, key.root, path);
        if (!entry)
            return false;
        const auto removed = std::erase_if(
            entry->values, [&](const StoredValue& value) { return EqualsNoCase(value.name, name); });
        changed = removed > 0;
        return changed;
    });
}
