/*
 * Checks the toolbar, tree, application and document images by looking at their pixels. Small
 * helpers bring pixmaps and icons to one image format, cut single squares out of the strips and
 * count colours or differences; the tests use them to check size, sharpness, order, distinctness
 * and the PNG written to disk. Requests for unknown ids, indexes and sizes must give null results.
 * Pixmaps need a QGuiApplication, so one must exist before these tests run.
 */
#include "marvik/res/images.h"
#include "marvik/res/menus.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tally of one image. Fully transparent pixels are in none of the counts; they are what remains
// of the area.
struct Pixels {
  int opaque = 0;       // fully opaque
  int translucent = 0;  // neither transparent nor opaque: edges of curves
  int colours = 0;      // distinct colours among the visible pixels
};

Pixels Inspect(const QImage& image) {
  // One known format with an alpha channel, so the pixel values mean the same whatever format the
  // image came in.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Pixels pixels;
  QSet<QRgb> colours;
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb rgb = argb.pixel(x, y);
      if (qAlpha(rgb) == 255) {
        ++pixels.opaque;
      } else if (qAlpha(rgb) > 0) {
        ++pixels.translucent;
      }
      if (qAlpha(rgb) > 0) {
        // The value includes alpha, so one red at alpha 255 and at alpha 128 counts as two
        // colours.
        colours.insert(rgb);
      }
    }
  }
  pixels.colours = static_cast<int>(colours.size());
  return pixels;
}

// Images in different formats do not compare equal even if they look the same, so both sides of a
// comparison go through here first.
QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The 16-pixel square at `index` of a strip of images.
QImage Cell(const QPixmap& strip, int index) {
  // Only x moves, as a strip is one row high: square 3 starts at x 48. copy() fills whatever lies
  // outside the strip with 0 instead of failing, so the index must be in range.
  return Argb(strip.toImage().copy(index * res::kToolbarImageSize, 0, res::kToolbarImageSize,
                                   res::kToolbarImageSize));
}

// Counts exact differences, alpha included. The loops run over the size of `a`, so `b` must be at
// least as large.
int DifferentPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
  }
  return count;
}

// An image together with the size it should have, which is not taken from the image itself.
struct ImageCase {
  std::string name;
  QImage image;
  QSize size;
};

std::vector<ImageCase> EveryImage() {
  // The strips are squares of 16 pixels side by side: 176 is eleven of them and 64 is four.
  std::vector<ImageCase> cases = {
      {"toolbar bitmap", res::ToolbarBitmap().toImage(), {176, 16}},
      {"tree bitmap", res::TreeBitmap().toImage(), {64, 16}},
  };
  for (int i = 0; i < res::kTreeImageCount; ++i) {
    cases.push_back({"tree image " + std::to_string(i), res::TreeImage(i).toImage(), {16, 16}});
  }
  for (const int id : res::ToolbarBitmapCommands()) {
    for (const int size : {16, 32}) {
      // QIcon::pixmap may return a smaller picture than asked for, so the requested size is kept
      // beside it to reveal a size the icon lacks.
      cases.push_back({"command " + std::to_string(id) + " at " + std::to_string(size),
                       res::CommandIcon(id).pixmap(size).toImage(), {size, size}});
    }
  }
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    cases.push_back({"application icon at " + std::to_string(size),
                     res::ApplicationIcon().pixmap(size).toImage(), {size, size}});
  }
  for (const int size : {16, 32, 48}) {
    cases.push_back({"document icon at " + std::to_string(size), res::DocumentIcon().pixmap(size).toImage(),
                     {size, size}});
  }
  return cases;
}

TEST(ImagesTest, EveryImageHasItsSizeAndAPicture) {
  for (const ImageCase& c : EveryImage()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.image.size(), c.size);
    const Pixels pixels = Inspect(c.image);
    const int area = c.size.width() * c.size.height();
    // The limits scale with the area. A 16-pixel square has 256 pixels, so it needs more than 32
    // opaque ones and fewer than 256.
    EXPECT_GT(pixels.opaque, area / 8) << "mostly empty";
    EXPECT_LT(pixels.opaque, area) << "no transparent background";
    EXPECT_GE(pixels.colours, 3);
  }
}

TEST(ImagesTest, StraightEdgedImagesAreCrispAtSixteenPixels) {
  // Drawn on whole pixels, images made of straight lines are almost all fully opaque; a grid
  // off by half a pixel would smear every edge into translucent pixels. (Round images, such as
  // the globe and the arrows, are left out: their edges are smoothed on purpose.)
  const struct {
    const char* name;
    QImage image;
  } cases[] = {
      {"tree images", res::TreeBitmap().toImage()},
      {"new tab", res::CommandIcon(57600).pixmap(16).toImage()},
      {"by date", res::CommandIcon(32782).pixmap(16).toImage()},
      {"application icon", res::ApplicationIcon().pixmap(16).toImage()},
      {"document icon", res::DocumentIcon().pixmap(16).toImage()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels pixels = Inspect(c.image);
    // More than eight opaque pixels for each translucent one: 20 translucent pixels call for at
    // least 161 opaque ones.
    EXPECT_GT(pixels.opaque, 8 * pixels.translucent);
  }
}

TEST(ImagesTest, BitmapOrderFollowsTheToolbarButtons) {
  std::vector<int> buttons;
  for (const int id : res::ToolbarButtons()) {
    // An entry of 0 has no picture and takes up no square, so the buttons after it move up: in the
    // list a, 0, b the image of b has index 1.
    if (id != 0) {
      buttons.push_back(id);
    }
  }
  EXPECT_EQ(res::ToolbarBitmapCommands(), buttons);
}

TEST(ImagesTest, StripsHoldTheSingleImagesInOrder) {
  const QPixmap toolbar = res::ToolbarBitmap();
  const std::vector<int>& commands = res::ToolbarBitmapCommands();
  // Stops the test here, since a shorter command list would be read past its end in the loop.
  ASSERT_EQ(static_cast<int>(commands.size()), res::kToolbarImageCount);
  for (int i = 0; i < res::kToolbarImageCount; ++i) {
    SCOPED_TRACE(commands[i]);
    EXPECT_EQ(Cell(toolbar, i), Argb(res::CommandIcon(commands[i]).pixmap(16).toImage()));
  }
  const QPixmap tree = res::TreeBitmap();
  for (int i = 0; i < res::kTreeImageCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Cell(tree, i), Argb(res::TreeImage(i).toImage()));
  }
}

TEST(ImagesTest, ImagesOfAStripDifferFromEachOther) {
  const struct {
    const char* name;
    QPixmap strip;
    int count;
  } strips[] = {{"toolbar", res::ToolbarBitmap(), res::kToolbarImageCount},
                {"tree", res::TreeBitmap(), res::kTreeImageCount}};
  for (const auto& s : strips) {
    for (int i = 0; i < s.count; ++i) {
      // Starting after i compares each pair once and no image with itself; four images make six
      // pairs.
      for (int j = i + 1; j < s.count; ++j) {
        SCOPED_TRACE(std::string(s.name) + " " + std::to_string(i) + " vs " + std::to_string(j));
        // 16 of 256 pixels is a sixteenth of the square, so two pictures that differ by a stray
        // dot do not count as different.
        EXPECT_GE(DifferentPixels(Cell(s.strip, i), Cell(s.strip, j)), 16);
      }
    }
  }
}

TEST(ImagesTest, CommandIconHasBothSizes) {
  for (const int id : res::ToolbarBitmapCommands()) {
    SCOPED_TRACE(id);
    // Lists the sizes the icon holds itself. Further sizes are allowed.
    const QList<QSize> sizes = res::CommandIcon(id).availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  }
}

TEST(ImagesTest, OutOfRangeRequestsGiveNothing) {
  for (const int id : {0, -1, 1, 32781 /* settings: a menu command only */, 57601 /* open */}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(res::CommandIcon(id).isNull());
  }
  // The two values just outside the valid range, 0 to kTreeImageCount - 1.
  for (const int index : {-1, res::kTreeImageCount}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(res::TreeImage(index).isNull());
  }
  // 130 is a valid dialog id, yet it must not find an icon.
  EXPECT_TRUE(res::IconResource(130).isNull());
  EXPECT_FALSE(res::IconResource(res::kIconApplication).isNull());
  EXPECT_FALSE(res::IconResource(res::kIconDocument).isNull());
  EXPECT_TRUE(res::RenderApplicationIcon(0).isNull());
}

TEST(ImagesTest, WriteApplicationIconPng) {
  // The folder and the files written to it are removed when this goes out of scope.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* name;
    QString path;
    int size;
    bool written;
  } cases[] = {
      {"16 px", dir.filePath(QStringLiteral("a16.png")), 16, true},
      {"48 px", dir.filePath(QStringLiteral("a48.png")), 48, true},
      {"256 px", dir.filePath(QStringLiteral("a256.png")), 256, true},
      {"size 0", dir.filePath(QStringLiteral("zero.png")), 0, false},
      {"negative size", dir.filePath(QStringLiteral("negative.png")), -16, false},
      {"missing folder", dir.filePath(QStringLiteral("missing/a.png")), 16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(res::WriteApplicationIconPng(c.path, c.size), c.written);
    // The file must agree with the return value: a call that reports failure leaves nothing behind
    // under that name.
    EXPECT_EQ(QFile::exists(c.path), c.written);
    if (c.written) {
      const QImage read(c.path, "PNG");
      EXPECT_EQ(read.size(), QSize(c.size, c.size));
      // PNG is lossless, so the picture read back equals a fresh rendering exactly. Both are
      // converted, because the reader picks its own format.
      EXPECT_EQ(Argb(read), Argb(res::RenderApplicationIcon(c.size)));
    }
  }
}

}  // namespace
