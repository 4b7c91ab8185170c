#pragma once
// A fresh store, snapshot and document for each test, on a recording platform.

#include <gtest/gtest.h>

#include <memory>

#include "RecordingPlatform.h"
#include "doc/COrtlanDoc.h"
#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetImageStoreForTest();
        ClearSnapshot();
        doc = std::make_unique<COrtlanDoc>(platform, &platform);
    }
    void TearDown() override { doc.reset(); }

    RecordingPlatform platform;
    std::unique_ptr<COrtlanDoc> doc;
};
