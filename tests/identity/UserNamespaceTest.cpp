#include "identity/UserNamespace.h"

#include <gtest/gtest.h>

// A user id of the run is the user it maps to in the namespace above: itself in the machine's own,
// the user who made the namespace for its superuser, and itself where the map does not give it.
TEST(UserNamespace, AnIdIsTheUserItMapsToAbove)
{
    struct Case
    {
        const char* what;
        QByteArray map;
        uid_t inside;
        uid_t outside;
    };
    const Case cases[] = {
        {"the machine's own namespace", "         0          0 4294967295\n", 0, 0},
        {"a namespace a user made, its superuser", "         0       1000          1\n", 0, 1000},
        {"a container's range of ids", "0 1000 1\n1 100000 65536\n", 5, 100004},
        {"an id past every range", "0 1000 1\n1 100000 65536\n", 65537, 65537},
        {"no map", "", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserNamespace::outside(c.inside, c.map), c.outside) << c.what;
}
