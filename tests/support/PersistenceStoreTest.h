#pragma once
// A test base run once per place the settings object keeps its data: an INI file in a
// temporary folder, or the registry store under HKCU\Software\WirelookTests, which is cleared
// before and after each case.
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "ui/toolbar/VodToolBarPersistence.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

class TPersistenceStoreTest : public ::testing::TestWithParam<TPersistenceLocation> {
protected:
    // FileName: the INI file in the temporary folder; RegistryKey: the key below HKCU.
    TPersistenceStoreTest(QString FileName, QString RegistryKey)
        : FFileName(std::move(FileName))
        , FRegistryKey(std::move(RegistryKey))
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ClearRegistry();
    }
    void TearDown() override { ClearRegistry(); }
    static void ClearRegistry()
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        registry.DeleteKey(QStringLiteral("\\Software\\WirelookTests"));
    }
    // The file name or registry key of this run.
    QString Key() const { return GetParam() == plIniFile ? Dir.filePath(FFileName) : FRegistryKey; }
    // The store of this run opened as the settings object opens it, for Section.
    std::unique_ptr<TCustomIniFile> OpenStore(const QString& Section) const
    {
        TPersistence settings(nullptr);
        settings.SetLocation(GetParam());
        settings.SetKey(Key());
        settings.SetSection(Section);
        return settings.OpenStorage();
    }

    QTemporaryDir Dir;

private:
    QString FFileName;
    QString FRegistryKey;
};
