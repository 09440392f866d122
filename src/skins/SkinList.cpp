#include "skins/SkinList.h"

#include "services/MessageService.h"
#include "skins/SkinMessages.h"

#include <QDir>

#include <algorithm>
#include <exception>

namespace {

// Case-insensitive first, so "b" sits between "A" and "C"; exact order breaks ties.
void sortByName(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

void reportSkinProblem()
{
    ShowMessage(SkinProblemText(), IMessageService::Severity::Information);
}

// The skin ready to draw, or null after telling the user why not.
std::unique_ptr<TDexelSkin> loadSkin(const QString& descriptorPath)
{
    try {
        auto skin = std::make_unique<TDexelSkin>(descriptorPath);
        if (!skin->ImageFailed) return skin;
        ShowMessage(SkinUnrecoverableText(skin->SkinName), IMessageService::Severity::Information);
        return nullptr;
    } catch (const std::exception&) {
    } catch (...) { }
    reportSkinProblem();
    return nullptr;
}

} // namespace

TSkinList::TSkinList(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath)
    : TSkinList(QStringList{skinsFolder}, selectedPath, defaultPath)
{ }

TSkinList::TSkinList(const QStringList& skinsFolders, const QString& selectedPath, const QString& defaultPath)
    : SkinFolder(skinsFolders.isEmpty() ? QString() : skinsFolders.last())
    , SkinFolders(skinsFolders)
{
    AddSkin(defaultPath);
    m_descriptorsOnDisk = FindSkinDescriptors(SkinFolders);
    for (const QString& descriptor : m_descriptorsOnDisk)
        AddSkin(descriptor);

    SelectedIndex = 0;
    for (qsizetype i = 0; i < SkinPaths.size(); ++i) {
        if (SkinPaths[i] == selectedPath) SelectedIndex = qint32(i);
    }

    // Even a broken default skin leaves an entry to try, so the renderer always
    // has a skin when the list is not empty.
    if (SkinPaths.isEmpty()) {
        reportSkinProblem();
        return;
    }
    // A skin that cannot be drawn must never keep the program from starting:
    // after its message the first entry (the default skin) takes its place.
    // The option keeps naming it, so mending its files brings it back.
    CurrentSkin = loadSkin(SkinPaths[SelectedIndex]);
    if (!CurrentSkin && SelectedIndex != 0) {
        SelectedIndex = 0;
        CurrentSkin = loadSkin(SkinPaths[0]);
    }
}

bool TSkinList::AddSkin(const QString& descriptorPath)
{
    // The list needs names only; images are read when a skin becomes current.
    try {
        const QString name = TDexelSkin::ReadName(descriptorPath);
        SkinNames << name;
        SkinPaths << descriptorPath;
        return true;
    } catch (const std::exception&) {
    } catch (...) { }
    reportSkinProblem();
    return false;
}

void TSkinList::SelectSkinIndex(int index)
{
    if (index < 0 || index >= SkinPaths.size() || index == SelectedIndex) return;
    const qint32 previous = SelectedIndex;
    SelectedIndex = index;
    if (!ReloadCurrentSkin()) SelectedIndex = previous;
}

bool TSkinList::ReloadCurrentSkin()
{
    if (SelectedIndex < 0 || SelectedIndex >= SkinPaths.size()) return false;
    // The new skin is complete before the old one goes, so a failure never
    // leaves the renderer without a skin.
    auto skin = loadSkin(SkinPaths[SelectedIndex]);
    if (!skin) return false;
    CurrentSkin = std::move(skin);
    return true;
}

bool TSkinList::SkinFolderChanged() const
{
    return FindSkinDescriptors(SkinFolders) != m_descriptorsOnDisk;
}

QStringList TSkinList::FindSkinDescriptors(const QString& skinsFolder)
{
    const QDir skins(skinsFolder);
    if (skinsFolder.isEmpty() || !skins.exists()) return {};

    QStringList folders = skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    sortByName(folders);

    QStringList descriptors;
    for (const QString& folder : folders) {
        // Only files: a folder named "x.ini" is no descriptor.
        const QString descriptor = ChooseDescriptor(
            QDir(skins.filePath(folder)).entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden));
        if (descriptor.isEmpty()) continue;
        descriptors << DescriptorPathIn(skinsFolder, folder, descriptor);
    }
    return descriptors;
}

QString TSkinList::ChooseDescriptor(QStringList fileNames)
{
    fileNames.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive); });
    if (fileNames.isEmpty()) return {};
    sortByName(fileNames);
    return fileNames.first();
}

QStringList TSkinList::FindSkinDescriptors(const QStringList& skinsFolders)
{
    QStringList descriptors;
    for (const QString& folder : skinsFolders)
        descriptors << FindSkinDescriptors(folder);
    return descriptors;
}

QString TSkinList::DescriptorPathIn(const QString& skinsFolder, const QString& folderName, const QString& fileName)
{
    return QDir(QDir(skinsFolder).filePath(folderName)).filePath(fileName);
}

QString TSkinList::SkinsFolderOf(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("skins"));
}

QString TSkinList::DefaultSkinPathOf(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("default/default.ini"));
}
