/*
 * Keeps feedback entries and the two drafts in memory and mirrors them to one JSON file. The
 * constructor reads the file once. Each mutating call changes the in-memory state, calls write(),
 * and restores the earlier state if writing fails, so memory and file agree after every call.
 * serialized() alone produces the file's layout; write() uses it, and saveDraftKeepingWhatFits
 * uses it to measure size. A file that could not be read sets keepCorrupt_, and the first write
 * that passes the size check moves that file aside.
 */
#include "platform/feedback/FeedbackStore.h"

#include "platform/system/FileUtilities.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <system_error>

namespace tarvo {

namespace {

// 8u << 20 is 8 MiB (8,388,608 bytes), the bound for both reading and writing.
constexpr std::size_t kMaxFileBytes = 8u << 20;

QString kindName(FeedbackKind kind) {
    return kind == FeedbackKind::Idea ? QStringLiteral("idea") : QStringLiteral("message");
}

QJsonObject toJson(const FeedbackEntry& e) {
    QJsonObject o;
    o[QStringLiteral("id")] = e.identifier;
    o[QStringLiteral("kind")] = kindName(e.kind);
    o[QStringLiteral("title")] = e.title;
    o[QStringLiteral("text")] = e.text;
    o[QStringLiteral("email")] = e.email;
    // Stored as UTC with milliseconds, the format fromJson parses back.
    o[QStringLiteral("created")] = e.created.toUTC().toString(Qt::ISODateWithMs);
    o[QStringLiteral("mailed")] = e.handedToMail;
    return o;
}

std::optional<FeedbackEntry> fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QString kind = o.value(QStringLiteral("kind")).toString();
    // Any other kind, or none at all, drops the whole entry.
    if (kind != QLatin1String("idea") && kind != QLatin1String("message"))
        return std::nullopt;
    FeedbackEntry e;
    e.kind = kind == QLatin1String("idea") ? FeedbackKind::Idea : FeedbackKind::Message;
    e.identifier = o.value(QStringLiteral("id")).toString();
    e.title = o.value(QStringLiteral("title")).toString();
    e.text = o.value(QStringLiteral("text")).toString();
    e.email = o.value(QStringLiteral("email")).toString();
    e.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
    if (!e.created.isValid())
        e.created = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    e.handedToMail = o.value(QStringLiteral("mailed")).toBool();
    return e;
}

// Empty until shared() first runs. resetSharedForTesting empties it, so the next shared() reads
// the file again.
std::unique_ptr<FeedbackStore>& sharedSlot() {
    static std::unique_ptr<FeedbackStore> store;
    return store;
}

} // namespace

FeedbackStore::FeedbackStore(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, leaves the store empty with
    // keepCorrupt_ unset, so nothing is renamed later.
    if (!std::filesystem::exists(file_, ec))
        return;
    std::string error;
    const auto bytes = readWholeFile(file_, kMaxFileBytes, &error);
    QJsonParseError parseError{};
    const QJsonDocument doc = bytes ? QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                                                         static_cast<qsizetype>(bytes->size())),
                                                              &parseError)
                                    : QJsonDocument();
    // A failed read (with the 8 MiB limit), a JSON error and a non-object root all count as
    // corrupt, and the store stays empty.
    if (!bytes || parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        keepCorrupt_ = true;
        qWarning("tarvo: feedback file %s is unreadable; it is kept as .corrupt at the next change",
                 file_.string().c_str());
        return;
    }
    const QJsonObject root = doc.object();
    for (const QJsonValue& v : root.value(QStringLiteral("entries")).toArray())
        if (auto e = fromJson(v); e && !e->identifier.isEmpty())
            entries_.push_back(*e);
    const QJsonObject drafts = root.value(QStringLiteral("drafts")).toObject();
    // A draft stored under the other kind's key is dropped.
    if (auto d = fromJson(drafts.value(QStringLiteral("idea"))); d && d->kind == FeedbackKind::Idea)
        ideaDraft_ = d;
    if (auto d = fromJson(drafts.value(QStringLiteral("message"))); d && d->kind == FeedbackKind::Message)
        messageDraft_ = d;
}

std::filesystem::path FeedbackStore::defaultPath() { return applicationDataDirectory() / "feedback.json"; }

FeedbackStore& FeedbackStore::shared() {
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<FeedbackStore>(defaultPath());
    return *slot;
}

void FeedbackStore::resetSharedForTesting() { sharedSlot().reset(); }

std::vector<FeedbackEntry> FeedbackStore::entries(FeedbackKind kind) const {
    std::vector<FeedbackEntry> out;
    for (const auto& e : entries_)
        if (e.kind == kind)
            out.push_back(e);
    // The stable sort keeps file order among entries with the same time.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.created > b.created; });
    return out;
}

std::optional<FeedbackEntry> FeedbackStore::entry(const QString& identifier) const {
    for (const auto& e : entries_)
        if (e.identifier == identifier)
            return e;
    return std::nullopt;
}

std::optional<FeedbackEntry> FeedbackStore::save(FeedbackEntry entry) {
    if (entry.identifier.isEmpty())
        entry.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!entry.created.isValid())
        entry.created = QDateTime::currentDateTimeUtc();
    // A copy of every entry is kept so a failed write can restore the earlier state.
    const auto before = entries_;
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.identifier == entry.identifier; });
    if (it != entries_.end())
        *it = entry;
    else
        entries_.push_back(entry);
    if (!write()) {
        entries_ = before;
        return std::nullopt;
    }
    return entry;
}

bool FeedbackStore::remove(const QString& identifier) {
    const auto before = entries_;
    std::erase_if(entries_, [&](const auto& e) { return e.identifier == identifier; });
    // With no match there is nothing to write. False then does not mean a write error.
    if (entries_.size() == before.size())
        return false;
    if (write())
        return true;
    entries_ = before;
    return false;
}

std::optional<FeedbackEntry> FeedbackStore::draft(FeedbackKind kind) const {
    return kind == FeedbackKind::Idea ? ideaDraft_ : messageDraft_;
}

bool FeedbackStore::saveDraft(const FeedbackEntry& draft) {
    auto& slot = draft.kind == FeedbackKind::Idea ? ideaDraft_ : messageDraft_;
    const auto before = slot;
    slot = draft;
    if (write())
        return true;
    slot = before;
    return false;
}

bool FeedbackStore::clearDraft(FeedbackKind kind) {
    auto& slot = kind == FeedbackKind::Idea ? ideaDraft_ : messageDraft_;
    // Clearing an absent draft succeeds without touching the file.
    if (!slot)
        return true;
    const auto before = slot;
    slot.reset();
    if (write())
        return true;
    slot = before;
    return false;
}

std::optional<qsizetype> FeedbackStore::saveDraftKeepingWhatFits(const FeedbackEntry& draft) {
    auto& slot = draft.kind == FeedbackKind::Idea ? ideaDraft_ : messageDraft_;
    const auto before = slot;
    slot = draft;
    // Example: serialized at 8,388,700 bytes, over is 92, so a 500-unit text keeps 408 units.
    const qsizetype over = serialized().size() - static_cast<qsizetype>(kMaxFileBytes);
    if (over > 0) {
        // Every UTF-16 unit of the text takes at least one byte in the file, so leaving out `over`
        // of them is enough.
        qsizetype keep = std::max<qsizetype>(0, slot->text.size() - over);
        // Dropping a lone high surrogate keeps one unit fewer than computed.
        if (keep > 0 && slot->text.at(keep - 1).isHighSurrogate())
            --keep;
        slot->text.truncate(keep);
    }
    // If the text is cut to nothing and the other entries still pass the limit, write() refuses
    // and the previous draft comes back.
    if (write())
        return slot->text.size();
    slot = before;
    return std::nullopt;
}

QByteArray FeedbackStore::serialized() const {
    QJsonArray entries;
    for (const auto& e : entries_)
        entries.append(toJson(e));
    QJsonObject drafts;
    if (ideaDraft_)
        drafts[QStringLiteral("idea")] = toJson(*ideaDraft_);
    if (messageDraft_)
        drafts[QStringLiteral("message")] = toJson(*messageDraft_);
    QJsonObject root;
    root[QStringLiteral("entries")] = entries;
    root[QStringLiteral("drafts")] = drafts;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool FeedbackStore::write() {
    const QByteArray json = serialized();
    // The reader refuses a larger file, so nothing past the limit is written: what is kept always
    // reads back.
    if (static_cast<std::size_t>(json.size()) > kMaxFileBytes) {
        lastError_ =
            QStringLiteral("the kept ideas and messages would pass %1 MiB; shorten the text or delete older entries")
                .arg(kMaxFileBytes >> 20);
        qWarning("tarvo: feedback not saved: it would pass %zu MiB", kMaxFileBytes >> 20);
        return false;
    }
    // The unreadable file is moved aside before the first write that passes the size check. The
    // flag clears whatever the rename gives.
    if (keepCorrupt_) {
        std::error_code ec;
        std::filesystem::path corrupt = file_;
        corrupt += ".corrupt";
        std::filesystem::rename(file_, corrupt, ec);
        keepCorrupt_ = false;
    }
    std::string error;
    if (!writeFileAtomically(file_, std::vector<std::uint8_t>(json.begin(), json.end()), &error)) {
        lastError_ = QString::fromStdString(error);
        qWarning("tarvo: feedback not saved: %s", error.c_str());
        return false;
    }
    // A success clears the message left by an earlier failure.
    lastError_.clear();
    return true;
}

} // namespace tarvo
