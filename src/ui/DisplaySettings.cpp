// Reads and writes the display mapping in the user's settings.
#include "DisplaySettings.h"

#include <QString>

#include "UserSettings.h"

namespace punctara {

namespace {

// Carries a DisplayChoice to and from the user's settings under three keys. The channel has a key
// of its own beside the mapping's text, so loading joins the two and storing splits them.
const QString kMappingKey = QStringLiteral("Display/Mapping");
const QString kChannelKey = QStringLiteral("Display/Channel");
const QString kKeptKey = QStringLiteral("Display/KeepForEveryPicture");

// The view owns nothing, so the byte array must outlive it; the loader keeps its arrays in named
// locals for that reason.
std::string_view ViewOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

}  // namespace

DisplayChoice LoadDisplayChoice() {
  const QSettings settings = UserSettings();
  DisplayChoice choice;
  const QByteArray mapping = settings.value(kMappingKey).toString().toLatin1();
  const QByteArray channel = settings.value(kChannelKey).toString().toLatin1();
  choice.Mapping = DisplayMapping::Parse(ViewOf(mapping)).value_or(DisplayMapping{});
  // Must follow the line above, which replaces the whole mapping and would overwrite the channel.
  choice.Mapping.Channel = DisplayChannelNamed(ViewOf(channel)).value_or(DisplayChannel::All);
  choice.Kept = settings.value(kKeptKey, false).toBool();
  return choice;
}

void StoreDisplayChoice(const DisplayChoice& choice) {
  QSettings settings = UserSettings();
  settings.setValue(kMappingKey, QString::fromStdString(choice.Mapping.ToText()));
  settings.setValue(kChannelKey, QString::fromLatin1(DisplayChannelName(choice.Mapping.Channel)));
  settings.setValue(kKeptKey, choice.Kept);
}

}  // namespace punctara
