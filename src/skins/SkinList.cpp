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

} // namespace

TSkinList::TSkinList(const QString& skinsFolder, const QString& selectedPath, const QString& defaultPath,
                     IMessageService& messages)
    : TSkinList(QStringList{skinsFolder}, selectedPath, defaultPath, messages)
{ }

TSkinList::TSkinList(const QStringList& skinsFolders, const QString& selectedPath, const QString& defaultPath,
                     IMessageService& messages)
    : SkinFolder(skinsFolders.isEmpty() ? QString() : skinsFolders.last())
    , SkinFolders(skinsFolders)
    , m_messages(messages)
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
        ReportSkinProblem();
        return;
    }
    // A skin that cannot be drawn must never keep the program from starting:
    // after its message the first entry (the default skin) takes its place.
    // The option keeps naming it, so mending its files brings it back.
    CurrentSkin = LoadSkin(SkinPaths[SelectedIndex]);
    if (!CurrentSkin && SelectedIndex != 0) {
        SelectedIndex = 0;
        CurrentSkin = LoadSkin(SkinPaths[0]);
    }
}

bool TSkinList::AddSkin(const QString& descriptorPath)
{
    // The list needs names only; images are read when a skin becomes current.
    try {
        const QString name = TDexelSkin::ReadName(descriptorPath, &m_messages);
        SkinNames << name;
        SkinPaths << descriptorPath;
        return true;
    } catch (const std::exception&) {
    } catch (...) { }
    ReportSkinProblem();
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
    auto skin = LoadSkin(SkinPaths[SelectedIndex]);
    if (!skin) return false;
    CurrentSkin = std::move(skin);
    return true;
}

void TSkinList::ReportSkinProblem()
{
    m_messages.ShowMessage(SkinProblemText(), IMessageService::Severity::Information);
}

std::unique_ptr<TDexelSkin> TSkinList::LoadSkin(const QString& descriptorPath)
{
    try {
        auto skin = std::make_unique<TDexelSkin>(descriptorPath, &m_messages);
        if (!skin->ImageFailed) return skin;
        m_messages.ShowMessage(SkinUnrecoverableText(skin->SkinName), IMessageService::Severity::Information);
        return nullptr;
    } catch (const std::exception&) {
    } catch (...) { }
    ReportSkinProblem();
    return nullptr;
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
