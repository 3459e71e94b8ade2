// The rules for every address the hint download may reach.
#include "HintAddress.h"

#include <gtest/gtest.h>

TEST(HintAddress, AddressIsMadeOnlyFromAnAllowedBaseAndSafePathParts)
{
    struct Row
    {
        const char* base;
        const char* product;
        const char* language;
        const char* expected; // empty: no address
    };
    const Row rows[] = {
        {"https://h.example", "ondpro", "de", "https://h.example/updater/ondpro/no_update_hint_de.txt"},
        {"https://h.example/", "ond-pro_5", "us", "https://h.example/updater/ond-pro_5/no_update_hint_us.txt"},
        {"https://h.example/base/", "p", "nl", "https://h.example/base/updater/p/no_update_hint_nl.txt"},
        {"http://127.0.0.1:8080", "p", "de", "http://127.0.0.1:8080/updater/p/no_update_hint_de.txt"},
        {"http://127.7.8.9", "p", "de", "http://127.7.8.9/updater/p/no_update_hint_de.txt"},
        {"http://[::1]:81", "p", "de", "http://[::1]:81/updater/p/no_update_hint_de.txt"},
        {"http://localhost:8080", "p", "de", ""},
        {"http://h.example", "p", "de", ""},
        {"ftp://h.example", "p", "de", ""},
        {"file:///srv/hints", "p", "de", ""},
        {"https://user:secret@h.example", "p", "de", ""},
        {"https://h.example/?q=1", "p", "de", ""},
        {"not an address", "p", "de", ""},
        {"https://h.example", "Ond", "de", ""},
        {"https://h.example", "a/b", "de", ""},
        {"https://h.example", "..", "de", ""},
        {"https://h.example", "a%2fb", "de", ""},
        {"https://h.example", "", "de", ""},
        {"https://h.example", "abcdefghijabcdefghijabcdefghijab", "de", "https://h.example/updater/"
                                                                     "abcdefghijabcdefghijabcdefghijab/"
                                                                     "no_update_hint_de.txt"},
        {"https://h.example", "abcdefghijabcdefghijabcdefghijabc", "de", ""},
        {"https://h.example", "p", "d e", ""},
        {"https://h.example", "p", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + " " + row.product + " " + row.language);
        const QUrl url = HintAddress::hintUrl(QString::fromUtf8(row.base), QString::fromUtf8(row.product),
                                              QString::fromUtf8(row.language));
        EXPECT_EQ(url.toString().toStdString(), std::string(row.expected));
    }
}

TEST(HintAddress, DefaultServerIsHttpsUnderTheOrganisationsDomain)
{
    const QUrl url = HintAddress::hintUrl(QString::fromLatin1(HintAddress::defaultBase), QStringLiteral("ondpro"),
                                          QStringLiteral("de"));
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(url.host().endsWith(QStringLiteral(".zovadav-software.example")));
    EXPECT_EQ(url.path(), QStringLiteral("/updater/ondpro/no_update_hint_de.txt"));
}

TEST(HintAddress, RedirectsStayOnHttpsOrBetweenLoopbackHosts)
{
    struct Row
    {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Row rows[] = {
        {"http://127.0.0.1:81/a", "http://127.0.0.1:81/b", true},
        {"http://127.0.0.1:81/a", "http://127.0.0.2:82/b", true},
        {"http://127.0.0.1:81/a", "http://[::1]:82/b", true},
        {"http://127.0.0.1:81/a", "https://h.example/b", true},
        {"https://h.example/a", "https://other.example/b", true},
        {"https://h.example/a", "http://127.0.0.1:81/b", false},
        {"https://h.example/a", "http://h.example/b", false},
        {"http://127.0.0.1:81/a", "http://192.0.2.7:81/b", false},
        {"http://127.0.0.1:81/a", "http://localhost:81/b", false},
        {"http://127.0.0.1:81/a", "file:///etc/hostname", false},
        {"http://127.0.0.1:81/a", "data:text/plain,hallo", false},
        {"http://127.0.0.1:81/a", "ftp://127.0.0.1/b", false},
        {"http://127.0.0.1:81/a", "https://user:pw@h.example/b", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        EXPECT_EQ(HintAddress::isAllowedRedirect(QUrl(QString::fromUtf8(row.from)), QUrl(QString::fromUtf8(row.to))),
                  row.allowed);
    }
}
