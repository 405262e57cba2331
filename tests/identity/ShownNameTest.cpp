#include "identity/ShownName.h"

#include <gtest/gtest.h>

// A name is shown as it is, but for the bytes a terminal would act on or no one could type: a
// control (ASCII's, DEL, Unicode's second set) and a byte of no whole UTF-8 character, each as \xNN.
TEST(ShownName, ShowsEveryByteThatIsNoPrintableCharacterAsItsNumber)
{
    struct Case
    {
        const char* what;
        QByteArray name;
        const char* shown;
    };
    const Case cases[] = {
        {"plain", "/home/alice", "/home/alice"},
        {"UTF-8 beyond ASCII", "/home/jos\xc3\xa9", "/home/jos\xc3\xa9"},
        {"an escape, a bell and DEL", "a\x1b[31mb\x07\x7f", "a\\x1b[31mb\\x07\\x7f"},
        {"a control of Unicode's second set",
         "a\xc2\x9b"
         "31m",
         "a\\xc2\\x9b31m"},
        {"a byte of no UTF-8", "/home/\xff", "/home/\\xff"},
        {"a character cut short", "a\xe2\x82", "a\\xe2\\x82"},
        {"a second, longer spelling of `/`", "a\xc0\xaf", "a\\xc0\\xaf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownName::of(c.name).toStdString(), c.shown) << c.what;
}
