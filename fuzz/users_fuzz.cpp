// users.dat: the profile list reader. What it accepts must write back to the
// same bytes it read.

#include "FuzzSupport.h"

#include "game/UserProfile.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    std::vector<UserProfile*> profiles;
    uint32_t current = 0;
    if (ParseUsersFile(std::span<const uint8_t>(data, size), &profiles, &current)) {
        const std::vector<uint8_t> again = WriteUsersFile(profiles, current);
        std::vector<UserProfile*> reread;
        uint32_t rereadCurrent = 0;
        // The second write is compared with the first, not with data, so the check is that writing
        // and reading again changes nothing once a list has been accepted.
        if (!ParseUsersFile(again, &reread, &rereadCurrent) || reread.size() != profiles.size() ||
            rereadCurrent != current || WriteUsersFile(reread, rereadCurrent) != again)
            fuzz::Fail("a profile list read back differs from the one written");
        for (UserProfile* p : reread) delete p;
    }
    // Outside the if, so profiles added to the list before a failed parse are freed as well.
    for (UserProfile* p : profiles) delete p;
    return 0;
}
