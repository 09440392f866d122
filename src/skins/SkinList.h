#pragma once

#include "skins/DexelSkin.h"

#include <QString>
#include <QStringList>

#include <memory>

// The skins the user can choose from, and the current one. Entry 0 is always
// the default skin; the installed skins follow, one per sub-folder of the
// skins folder, sorted by folder name so the skins menu keeps its order on
// every file system.
class TSkinList {
public:
    // skinsFolder: the program folder's "skins"; selectedPath: the options'
    // "skinPath"; defaultPath: the program folder's "default/default.ini";
    // messages: told about skins that cannot be read or drawn, and those made
    // for a newer program. It outlives the list.
    TSkinList(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath,
              IMessageService& messages);
    // The same with skins from several folders, listed folder by folder in
    // the order given (an installed program's shipped skins, then the
    // user's); SkinFolder is the last one, where packages are unpacked.
    TSkinList(const QStringList& skinsFolders, const QString& selectedPath, const QString& defaultPath,
              IMessageService& messages);

    TSkinList(const TSkinList&) = delete;
    TSkinList& operator=(const TSkinList&) = delete;

    // Reads the skin's name from its descriptor and appends it; a descriptor
    // that cannot be read is reported and left out. Returns whether it was
    // added. The image is not read: a skin with a broken image is listed and
    // refused when chosen.
    bool AddSkin(const QString& descriptorPath);

    // Makes entry index current and loads it; an index outside the list or
    // equal to the current one changes nothing.
    void SelectSkinIndex(int index);

    // Loads the current entry again from its files. If that fails (the
    // descriptor or the image cannot be read) the previous skin stays
    // current, the problem is reported once, and false returned.
    bool ReloadCurrentSkin();

    // Whether skins were added to, removed from or renamed in the skins folder
    // since the list was built. A skin that failed to load does not count as a
    // change, so a broken skin does not make every check rebuild the list.
    bool SkinFolderChanged() const;

    // The descriptors of the installed skins, in list order: the first
    // "*.ini" file (by name) of every sub-folder that has one.
    static QStringList FindSkinDescriptors(const QString& skinsFolder);
    // Which of a skin folder's files is its descriptor: the first "*.ini"
    // by name. The installer and the list use this one rule.
    static QString ChooseDescriptor(QStringList fileNames);
    static QStringList FindSkinDescriptors(const QStringList& skinsFolders);
    // The descriptor path of a skin folder's file, built as the list builds it,
    // so that a path stored elsewhere compares equal to the list's entry.
    static QString DescriptorPathIn(const QString& skinsFolder, const QString& folderName, const QString& fileName);
    static QString SkinsFolderOf(const QString& programFolder);
    static QString DefaultSkinPathOf(const QString& programFolder);

    // The selected skin, or the default one when the selected one cannot be
    // drawn (entry 0 is then selected). Null only when neither can.
    std::unique_ptr<TDexelSkin> CurrentSkin;
    QString SkinFolder;
    QStringList SkinFolders;
    QStringList SkinNames;
    QStringList SkinPaths;
    qint32 SelectedIndex = 0;

    IMessageService& Messages() const { return m_messages; }

private:
    // The skin ready to draw, or null after telling the user why not.
    std::unique_ptr<TDexelSkin> LoadSkin(const QString& descriptorPath);
    void ReportSkinProblem();

    IMessageService& m_messages;
    QStringList m_descriptorsOnDisk;
};
