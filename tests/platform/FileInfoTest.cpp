#include "platform/FileInfo.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

using testhelpers::TempFolder;

TEST(FileInfo, TheIdentityFollowsLinksAndNeedsNoRightToRead)
{
    TempFolder folder;
    const std::string path = folder / "a.log";
    TempFolder::Write(path, "0123456789");
    FileIdentity file;
    ASSERT_TRUE(GetFileIdentity(path, file));
    EXPECT_EQ(file.size, 10u);

    // A symbolic link names the file it points to; a copy is another file.
    std::filesystem::create_symlink(path, folder / "link.log");
    FileIdentity linked;
    ASSERT_TRUE(GetFileIdentity(folder / "link.log", linked));
    EXPECT_EQ(linked.device, file.device);
    EXPECT_EQ(linked.inode, file.inode);
    std::filesystem::copy_file(path, folder / "copy.log");
    FileIdentity copy;
    ASSERT_TRUE(GetFileIdentity(folder / "copy.log", copy));
    EXPECT_NE(copy.inode, file.inode);

    // A file the user may not read is still the file at its path.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    FileIdentity unreadable;
    EXPECT_TRUE(GetFileIdentity(path, unreadable));
    EXPECT_EQ(unreadable.inode, file.inode);

    // None at all leaves the identity as it was.
    FileIdentity missing = file;
    errno = 0;
    EXPECT_FALSE(GetFileIdentity(folder / "missing.log", missing));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(missing.inode, file.inode);
}
