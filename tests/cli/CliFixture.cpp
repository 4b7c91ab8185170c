/*
 * Reads picture files back into plain values that tests can compare, by two routes. LoadBack sends
 * the file through a document into the global ImageStore, so it clears that shared state first and
 * copies the pixels out. DecodePicture asks a row source for the whole picture instead and keeps
 * its byte layout.
 */
#include "CliFixture.h"

#include <algorithm>
#include <filesystem>

#include "RecordingPlatform.h"
#include "doc/COrtlanDoc.h"
#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"
#include "io/PictureSource.h"

std::vector<std::string> CliFixture::folderContents() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so tests could not compare the list without this.
    std::sort(names.begin(), names.end());
    return names;
}

Picture LoadBack(const std::string& path)
{
    ResetImageStoreForTest();
    ClearSnapshot();
    RecordingPlatform platform;
    COrtlanDoc doc(platform);
    Picture picture;
    EXPECT_EQ(doc.LoadBmpFile(SLOT_FIRST, path), 1) << path;
    EXPECT_TRUE(platform.takeMessages().empty());
    // EXPECT_EQ does not stop the function, so an unloaded slot must be caught before its pixels
    // are read.
    if (ImageStore.state[SLOT_FIRST] != SLOT_LOADED)
        return picture;
    picture.width = ImageStore.width[SLOT_FIRST];
    picture.height = ImageStore.height[SLOT_FIRST];
    const uint8_t* bytes = ImageStore.pixels[SLOT_FIRST];
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.pixels.push_back({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
    return picture;
}

DecodedPicture DecodePicture(const std::string& path)
{
    DecodedPicture picture;
    auto source = OpenPicture(path, SystemFileOpener());
    EXPECT_TRUE(source) << path;
    if (!source)
        return picture;
    RowSource& s = **source;
    picture.width = s.width();
    picture.height = s.height();
    picture.bytesPerPixel = s.bytesPerPixel();
    std::vector<uint8_t> block(static_cast<std::size_t>(s.blockBytes(s.height())));
    auto rows = s.readRows(0, s.height(), block.data());
    EXPECT_TRUE(rows) << path;
    if (!rows)
        return picture;
    // Copies only the pixel bytes of each row, leaving out whatever the source keeps after them.
    const int64_t rowBytes = int64_t{picture.width} * picture.bytesPerPixel;
    for (int y = 0; y < picture.height; ++y)
        picture.bytes.insert(picture.bytes.end(), rows->row(y), rows->row(y) + rowBytes);
    return picture;
}
