#pragma once
// The feedback portal's own data: the ideas and messages the user wrote (sent or not) and the two
// drafts being typed, kept in "feedback.json" of the application's data folder. Every change is
// written at once (atomically), so closing the window mid-typing loses nothing.
//
// Nothing is sent from here: a finished idea or message becomes a mailto: address
// (FeedbackMail) that the user's mail program opens with the text filled in.
#include <QDateTime>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace tarvo {

enum class FeedbackKind { Idea, Message };

struct FeedbackEntry {
    QString identifier; // stable, unique within the store
    FeedbackKind kind = FeedbackKind::Idea;
    QString title; // an idea's title or a message's subject
    QString text;
    QString email;     // a message's reply address (may be empty)
    QDateTime created; // UTC
    bool handedToMail = false;
};

class FeedbackStore {
public:
    // The store at `file` (read now; a missing file is an empty store, an unreadable one is kept
    // as "<file>.corrupt" at the next write and the store starts empty).
    explicit FeedbackStore(std::filesystem::path file);
    // The process's store in the data folder.
    static FeedbackStore& shared();
    static std::filesystem::path defaultPath();
    static void resetSharedForTesting();

    const std::filesystem::path& path() const { return file_; }
    // The last write's error (empty after a success).
    const QString& lastError() const { return lastError_; }

    // Kept entries, newest first.
    std::vector<FeedbackEntry> entries(FeedbackKind kind) const;
    std::optional<FeedbackEntry> entry(const QString& identifier) const;
    // Adds a new entry or replaces the one of the same identifier (a new identifier is given to an
    // entry without one); returns the stored entry, or nullopt when it could not be written (also
    // when the file would pass its 8 MiB limit: lastError says so and the store stays as it was).
    std::optional<FeedbackEntry> save(FeedbackEntry entry);
    bool remove(const QString& identifier);

    // The draft of each kind (an entry not yet saved); saving one writes the file.
    std::optional<FeedbackEntry> draft(FeedbackKind kind) const;
    bool saveDraft(const FeedbackEntry& draft);
    // Keeps the draft as saveDraft does, except that a text too long for the file's limit is not
    // refused whole: the longest beginning of it that fits (never half a character) is kept.
    // Returns how many characters (UTF-16 units) of the text are kept, or nullopt when nothing could
    // be written (lastError says why; the draft kept before stays).
    std::optional<qsizetype> saveDraftKeepingWhatFits(const FeedbackEntry& draft);
    bool clearDraft(FeedbackKind kind);

private:
    QByteArray serialized() const;
    bool write();
    std::filesystem::path file_;
    std::vector<FeedbackEntry> entries_;
    std::optional<FeedbackEntry> ideaDraft_;
    std::optional<FeedbackEntry> messageDraft_;
    bool keepCorrupt_ = false;
    QString lastError_;
};

} // namespace tarvo
