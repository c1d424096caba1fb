#include "update/UpdateHandOff.h"

#include "update/UpdateDigest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when none starts there.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string EncodeHandOffText(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if (const size_t length = Utf8SequenceLength(text, i); length > 0) {
                encoded.append(text, i, length);
                i += length - 1;
                continue;
            }
        }
        if (c == '%' || c == '"' || byte < 0x20 || byte >= 0x7F) {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string DecodeHandOffText(const std::string& argument)
{
    std::string text;
    for (std::string::size_type i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%' && i + 2 < argument.size() && HexValue(argument[i + 1]) >= 0 && HexValue(argument[i + 2]) >= 0) {
            text += char(HexValue(argument[i + 1]) * 16 + HexValue(argument[i + 2]));
            i += 2;
        } else {
            text += argument[i];
        }
    }
    return text;
}

std::vector<std::string> SplitUpdateComponents(const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    for (const std::string& argument : arguments) {
        std::string current;
        for (const char c : argument + ",") {
            if (c == ' ' || c == ',' || c == ';' || c == '\t') {
                if (!current.empty())
                    names.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
    }
    return names;
}

namespace {

// The size and digest of the bytes of fd from its start; nothing when a read fails.
std::optional<std::pair<unsigned long long, std::string>> SizeAndDigest(int fd)
{
    TUpdateDigest digest;
    unsigned long long size = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return std::make_pair(size, digest.HexFinish());
        digest.Add(buffer, size_t(n));
        size += (unsigned long long)(n);
    }
}

} // namespace

std::optional<TPlacedComponent> PinOpenFile(int fd, const std::string& name)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto content = SizeAndDigest(fd);
    if (!content)
        return std::nullopt;
    return TPlacedComponent{name, (unsigned long long)(info.st_dev), (unsigned long long)(info.st_ino), content->first, content->second};
}

bool MatchesPin(int fd, const TPlacedComponent& component)
{
    const std::optional<TPlacedComponent> now = PinOpenFile(fd, component.Name);
    return now && now->Device == component.Device && now->Inode == component.Inode && now->Size == component.Size &&
           now->Digest == component.Digest;
}

bool FileHoldsPin(const std::string& path, const TPlacedComponent& component)
{
    struct stat info {};
    const int fd = OpenRegularFile(path, info);
    if (fd < 0)
        return false;
    const bool matches = MatchesPin(fd, component);
    ::close(fd);
    return matches;
}

bool IsBareFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::vector<std::string> ComponentsToPlace(const std::vector<std::string>& names, const std::vector<TPlacedComponent>& placed)
{
    std::vector<std::string> placing;
    for (const std::string& name : names) {
        if (IsBareFileName(name) &&
            std::any_of(placed.begin(), placed.end(), [&](const TPlacedComponent& component) { return component.Name == name; }))
            placing.push_back(name);
    }
    return placing;
}

TTargetRefusal ComponentTargetRefusal(const std::string& target)
{
    const std::string file = ReplacedFile(target, TLinkAtTarget::WriteThrough);
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
    // What cannot be looked at (a link that loops) counts as absent, as the updater's copy
    // finds it: it goes in place of the name.
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return {EISDIR, file, false};
    if (exists && !S_ISREG(info.st_mode))
        return {EINVAL, file, false};
    // Access with the effective ids, as the calls that make and rename the files meet it; a
    // read-only mount answers EROFS even to root.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return {errno, folder, true};
    if (!exists)
        return {};
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0)
        return {errno, folder, true};
    const uid_t self = ::geteuid();
    if ((folderInfo.st_mode & S_ISVTX) && self != 0 && info.st_uid != self && folderInfo.st_uid != self)
        return {EPERM, file, false};
    return {};
}

int StageComponent(const std::string& source, const TPlacedComponent& component, const std::string& target, TStagedFile& staged)
{
    if (const TTargetRefusal refusal = ComponentTargetRefusal(target); refusal.Error != 0)
        return refusal.Error;
    struct stat info {};
    const int fd = OpenRegularFile(source, info);
    if (fd < 0)
        return -fd;
    if ((unsigned long long)(info.st_dev) != component.Device || (unsigned long long)(info.st_ino) != component.Inode ||
        (unsigned long long)(info.st_size) != component.Size) {
        ::close(fd);
        return ESTALE;
    }
    const int result = StageFileContents(
        target,
        [fd, &component](int out) {
            TUpdateDigest digest;
            unsigned long long copied = 0;
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return errno;
                if (n == 0)
                    break;
                digest.Add(buffer, size_t(n));
                copied += (unsigned long long)(n);
                if (copied > component.Size)
                    return ESTALE;
                if (const int written = WriteWhole(out, buffer, size_t(n)); written != 0)
                    return written;
            }
            return copied == component.Size && digest.HexFinish() == component.Digest ? 0 : ESTALE;
        },
        info.st_mode, TLinkAtTarget::WriteThrough, staged);
    ::close(fd);
    return result;
}

namespace {

// The old file at path kept under a second name in its folder until the set is in place: a new
// hard link, or, on a file system that makes none, the file itself moved to that name (moved is
// then set; the name is empty until the staged file takes it). Empty with the error number
// when neither can be done.
std::string KeepUnderSecondName(const std::string& path, bool& moved, int& error)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    moved = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A free name: made, then given up at once for the link or the move, which refuse to
        // replace whatever came to lie there meanwhile.
        std::string pattern = folder + "." + name + ".old.XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return std::string();
        }
        ::close(fd);
        ::unlink(pattern.c_str());
        int result = ::link(path.c_str(), pattern.c_str()) == 0 ? 0 : errno;
        if (LinksRefused(result)) {
            result = RenameToFreeName(path, pattern);
            moved = result == 0;
        }
        if (result == 0)
            return pattern;
        if (result != EEXIST) {
            error = result;
            return std::string();
        }
    }
    error = EEXIST;
    return std::string();
}

} // namespace

int CommitStagedFiles(const std::vector<TStagedFile>& staged)
{
    // One file needs no second name: its rename either happens or leaves the old file.
    std::vector<std::string> kept(staged.size());
    std::vector<bool> moved(staged.size(), false);
    // An old file moved away goes back to its name (a link to it is just dropped).
    const auto giveBack = [&](size_t i) {
        if (kept[i].empty())
            return;
        if (moved[i])
            ::rename(kept[i].c_str(), staged[i].Target.c_str());
        else
            ::unlink(kept[i].c_str());
        kept[i].clear();
    };
    const auto dropFrom = [&](size_t first) {
        for (size_t i = first; i < staged.size(); ++i)
            DropStagedFile(staged[i]);
        for (const std::string& old : kept) {
            if (!old.empty())
                ::unlink(old.c_str());
        }
    };
    if (staged.size() > 1) {
        for (size_t i = 0; i < staged.size(); ++i) {
            struct stat info {};
            if (::lstat(staged[i].Target.c_str(), &info) != 0)
                continue;
            int error = 0;
            bool away = false;
            kept[i] = KeepUnderSecondName(staged[i].Target, away, error);
            moved[i] = away;
            if (kept[i].empty()) {
                for (size_t done = 0; done < i; ++done)
                    giveBack(done);
                dropFrom(0);
                return error;
            }
        }
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        // A target whose old file moved away is free: nothing that came there meanwhile is replaced.
        const int result = moved[i] ? RenameToFreeName(staged[i].Temporary, staged[i].Target)
                           : ::rename(staged[i].Temporary.c_str(), staged[i].Target.c_str()) == 0 ? 0
                                                                                                  : errno;
        if (result == 0)
            continue;
        for (size_t done = 0; done < i; ++done) {
            if (kept[done].empty())
                ::unlink(staged[done].Target.c_str());
            else
                // Given back; one that cannot be stays under its second name, the only copy.
                ::rename(kept[done].c_str(), staged[done].Target.c_str());
            kept[done].clear();
        }
        giveBack(i);
        for (size_t rest = i + 1; rest < staged.size(); ++rest)
            giveBack(rest);
        dropFrom(i);
        return result;
    }
    dropFrom(staged.size());
    return 0;
}

std::string PlacedComponentsText(long processId, const std::vector<TPlacedComponent>& components)
{
    std::string text = std::to_string(processId) + "\n";
    for (const TPlacedComponent& component : components) {
        if (!component.Name.empty() && component.Name.find_first_of("\r\n") == std::string::npos)
            text += std::to_string(component.Device) + " " + std::to_string(component.Inode) + " " + std::to_string(component.Size) + " " +
                    component.Digest + " " + component.Name + "\n";
    }
    return text;
}

namespace {

// A decimal number of the whole text.
std::optional<unsigned long long> Number(const std::string& text)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoull(text);
    } catch (...) {
        return std::nullopt;
    }
}

// A SHA-256 digest as the record writes it.
bool IsDigest(const std::string& text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::optional<std::vector<TPlacedComponent>> ReadPlacedComponents(const std::string& text, long processId)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            return std::nullopt; // cut short
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines.front() != std::to_string(processId))
        return std::nullopt;
    std::vector<TPlacedComponent> components;
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        // Four fields, each ended by a blank, then the name (which may hold blanks).
        std::vector<std::string> fields;
        std::string::size_type from = 0;
        while (fields.size() < 4) {
            const std::string::size_type blank = line->find(' ', from);
            if (blank == std::string::npos)
                return std::nullopt;
            fields.push_back(line->substr(from, blank - from));
            from = blank + 1;
        }
        const std::optional<unsigned long long> device = Number(fields[0]);
        const std::optional<unsigned long long> inode = Number(fields[1]);
        const std::optional<unsigned long long> size = Number(fields[2]);
        if (!device || !inode || !size || !IsDigest(fields[3]) || from >= line->size())
            return std::nullopt;
        components.push_back({line->substr(from), *device, *inode, *size, fields[3]});
    }
    return components;
}
