#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ondrix {

class ProfileFile;
class ProfileText;

// One list of earlier entries of the description dialog, kept in its own
// configuration section: `NumberOf` entries with ids 1 ... `NumberOf`, one key
// per entry, and `Order` giving the ids most recently used first.
class RememberedList {
  public:
    struct Item {
        int id = 0;
        std::string text;
    };

    enum class CommitResult {
        Ignored,  // empty or spaces only
        Refused,  // breaks the text rule
        Moved,    // already in the list; now on top
        Added,    // a new entry, now on top
    };

    // The patient list writes a new entry only with its details; the others
    // write each new entry and `NumberOf` at once.
    RememberedList(std::string section, std::string keyPrefix, bool writesNewAtOnce);

    static RememberedList Patients();
    static RememberedList InvCodes();
    static RememberedList Researchers();
    static RememberedList Equipment();

    const std::string& Section() const { return section; }
    // "pat001" for id 1 of the patient list.
    std::string EntryKey(int id) const;

    void Load(const ProfileText& config);

    // Top first.
    const std::vector<Item>& Items() const { return items; }
    int NumberOf() const { return numberOf; }
    // "3,1,2,": the ids from top to bottom, each followed by a comma.
    std::string Order() const;

    // A typed text. Moves an existing entry to the top or adds a new one.
    CommitResult Commit(std::string_view text, ProfileFile& config);
    // An item chosen from the drop-down moves to the top unchanged.
    void Choose(std::size_t index);

    // `NumberOf` and `Order`, only when the list holds an entry.
    bool SaveOrder(ProfileFile& config) const;

  private:
    std::string section;
    std::string keyPrefix;
    bool writesNewAtOnce;
    int numberOf = 0;
    std::vector<Item> items;
};

}  // namespace ondrix
