// The socket API binding: address resolution on both branches, address texts, descriptor
// sets, the load counter and the error texts.
#include "link/blocksock.h"
#include "link/sockapi.h"
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

// Runs the old IPv4 branch while alive.
class OldAddressApi {
public:
    OldAddressApi() { FullAddressApi = false; }
    // Sets true, not the value found on entry, so two guards must not be nested: the inner one
    // would end the old branch for the outer one too. A failed ASSERT returns from the test and
    // still runs this.
    ~OldAddressApi() { FullAddressApi = true; }
};

QByteArray Text(const TVarSin& sin)
{
    return AddressToText(sin);
}

TEST(SockApi, ResolveWildcardAndLoopback)
{
    struct Case {
        const char* ip;
        // The family asked for; 0 leaves the choice to the resolver. The family that comes back is
        // checked apart from it.
        int family;
        int expectedFamily;
        const char* expectedText;
    };
    // Family 0 with PreferIP4 asks IPv4 first, and that try takes no host: "::0" and "::1"
    // give the IPv4 wildcard and loopback. With AF_INET6 they give the IPv6 ones.
    const Case cases[] = {
        {"0.0.0.0", 0, AF_INET, "0.0.0.0"},   {"::0", 0, AF_INET, "0.0.0.0"},
        {"::1", 0, AF_INET, "127.0.0.1"},     {"127.0.0.1", 0, AF_INET, "127.0.0.1"},
        {"::0", AF_INET6, AF_INET6, "::"},     {"::1", AF_INET6, AF_INET6, "::1"},
        {"0.0.0.0", AF_INET, AF_INET, "0.0.0.0"}, {"127.0.0.7", 0, AF_INET, "127.0.0.7"},
    };
    for (const Case& item : cases) {
        TVarSin sin;
        EXPECT_EQ(ResolveSocketAddress(sin, item.ip, "0", item.family, IPPROTO_UDP, SOCK_DGRAM, true), 0) << item.ip;
        EXPECT_EQ(sin.AddressFamily(), item.expectedFamily) << item.ip;
        EXPECT_EQ(Text(sin), QByteArray(item.expectedText)) << item.ip << " family " << item.family;
    }
    TVarSin sin;
    ASSERT_EQ(ResolveSocketAddress(sin, "127.0.0.1", "4711", 0, IPPROTO_UDP, SOCK_DGRAM, true), 0);
    EXPECT_EQ(AddressToPortNumber(sin), 4711);
    // An IPv4 socket address is 16 bytes long; the length must follow the family, since IPv6 needs
    // 28.
    EXPECT_EQ(SocketAddressLength(sin), 16);
}

TEST(SockApi, BroadcastAddressOnBothBranches)
{
    TVarSin sin;
    ASSERT_EQ(ResolveSocketAddress(sin, "255.255.255.255", "9", 0, IPPROTO_UDP, SOCK_DGRAM, true), 0);
    // All four bytes are 0xFF, so the comparison holds in either byte order and needs no htonl.
    EXPECT_EQ(sin.sin_addr.S_addr, 0xFFFFFFFFu);
    // The guard starts only here: the lookup above ran on the full address API, and everything
    // below runs on the old branch and must give the same address.
    OldAddressApi old;
    TVarSin oldSin;
    ASSERT_EQ(ResolveSocketAddress(oldSin, "255.255.255.255", "9", 0, IPPROTO_UDP, SOCK_DGRAM, true), 0);
    EXPECT_EQ(oldSin.AddressFamily(), AF_INET);
    EXPECT_EQ(oldSin.sin_addr.S_addr, 0xFFFFFFFFu);
    EXPECT_EQ(AddressToPortNumber(oldSin), 9);
    EXPECT_EQ(Text(oldSin), QByteArray("255.255.255.255"));
}

TEST(SockApi, OldBranchResolvesLiteralsAndServices)
{
    OldAddressApi old;
    TVarSin sin;
    ASSERT_EQ(ResolveSocketAddress(sin, "127.0.0.3", "echo", 0, IPPROTO_UDP, SOCK_DGRAM, true), 0);
    EXPECT_EQ(Text(sin), QByteArray("127.0.0.3"));
    // "echo" is port 7 in every services file; without one the text is no number: 0.
    const int port = AddressToPortNumber(sin);
    EXPECT_TRUE(port == 7 || port == 0) << port;
    EXPECT_EQ(LookupPortNumber("4712", 0, IPPROTO_UDP, SOCK_DGRAM), 4712);
    TStringList list;
    LookupAddressList("127.0.0.9", 0, IPPROTO_UDP, SOCK_DGRAM, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("127.0.0.9"));
}

TEST(SockApi, LookupsOnTheAddressApi)
{
    EXPECT_EQ(LookupPortNumber("4713", 0, IPPROTO_TCP, SOCK_STREAM), 4713);
    // An unknown service name gives port 0, the same as the text "0"; the number alone does not
    // tell the two apart.
    EXPECT_EQ(LookupPortNumber("no-such-service-here", 0, IPPROTO_TCP, SOCK_STREAM), 0);
    TStringList list;
    LookupAddressList("127.0.0.1", AF_INET, IPPROTO_TCP, SOCK_STREAM, list);
    ASSERT_GE(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("127.0.0.1"));
    // Only IPv6 results are kept for AF_INET6; none here, so the list says "0.0.0.0".
    LookupAddressList("127.0.0.1", AF_INET6, IPPROTO_TCP, SOCK_STREAM, list);
    // The list still held the result of the lookup before. A count of 1 shows that the call drops
    // old entries instead of adding to them.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("0.0.0.0"));
}

TEST(SockApi, DescriptorSetHoldsSixtyFour)
{
    TFDSet set;
    // Seventy handles are offered, 100 to 169. The first 64 fill the set, so 163 is the last one
    // kept and 164 the first one left out.
    for (int handle = 100; handle < 170; ++handle)
        DescriptorSetAdd(handle, set);
    EXPECT_EQ(set.fd_count, 64);
    EXPECT_TRUE(DescriptorSetHas(163, set));
    EXPECT_FALSE(DescriptorSetHas(164, set));
    DescriptorSetClear(set);
    EXPECT_EQ(set.fd_count, 0);
    EXPECT_FALSE(DescriptorSetHas(100, set));
}

TEST(SockApi, LoadCounter)
{
    // The counter is shared by the whole process, so the test compares with the value it finds and
    // pairs its load with an unload.
    const int before = SocketLoadCount();
    EXPECT_GE(before, 1);  // the test environment loaded it
    EXPECT_TRUE(LoadSocketLibrary(QString()));
    EXPECT_EQ(SocketLoadCount(), before + 1);
    EXPECT_TRUE(UnloadSocketLibrary());
    EXPECT_EQ(SocketLoadCount(), before);
    // wVersion holds the major and the minor version in one byte each, here 2.2. It is still
    // readable because the count has not dropped to 0.
    EXPECT_EQ(TBlockSocket::WSAData().wVersion, 0x0202);
}

TEST(SockApi, ErrorTexts)
{
    struct Case {
        int code;
        const char* text;
    };
    // The last two rows show the fallback: a code without a text of its own is quoted in the
    // message. 32 is EPIPE on Linux, which reaches this table unmapped, as the errno test below
    // shows.
    const Case cases[] = {
        {0, ""},
        {10013, "Permission denied"},
        {10022, "Invalid argument"},
        {10035, "Operation would block"},
        {10047, "Address family not supported"},
        {10048, "Address already in use"},
        {10049, "Can't assign requested address"},
        {10051, "Network is unreachable"},
        {10054, "Connection reset by peer"},
        {10055, "No Buffer space available"},
        {10059, "Too many references:can't splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused"},
        {10091, "Network subsystem is unusable"},
        {11001, "Host not found"},
        {11002, "Non authoritative - host not found"},
        {11003, "Non recoverable error"},
        {11004, "Valid name, no data record of requested type"},
        {12345, "Other Winsock error (12345)"},
        {32, "Other Winsock error (32)"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(TBlockSocket::GetErrorDesc(item.code), QString::fromLatin1(item.text)) << item.code;
}

TEST(SockApi, ErrnoMapsToTheCodeOfTheSameName)
{
    struct Case {
        int errnoValue;
        int code;
    };
    // EPIPE is the fallback row: it has no entry in the 10000 range and comes back as its own
    // errno value.
    const Case cases[] = {
        {EAGAIN, 10035},       {EINPROGRESS, 10036}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049},
        {ENETUNREACH, 10051},  {ECONNRESET, 10054},  {ETIMEDOUT, 10060},  {ECONNREFUSED, 10061},
        {EAFNOSUPPORT, 10047}, {EACCES, 10013},      {EINVAL, 10022},     {EPIPE, EPIPE},
    };
    for (const Case& item : cases)
        EXPECT_EQ(SocketErrorFromErrno(item.errnoValue), item.code) << item.errnoValue;
    // getaddrinfo reports failures in its own EAI numbering, which is not errno, so it needs a
    // mapping of its own into the 11001 to 11004 range.
    EXPECT_EQ(SocketErrorFromAddrInfo(EAI_NONAME), 11001);
    EXPECT_EQ(SocketErrorFromAddrInfo(EAI_AGAIN), 11002);
    EXPECT_EQ(SocketErrorFromAddrInfo(EAI_FAIL), 11003);
    EXPECT_EQ(SocketErrorFromAddrInfo(EAI_NODATA), 11004);
}

}  // namespace
