#pragma once
// Programas de fora que os testes chamam (gbak, isql-fb, xmllint, xmlsec1,
// pdftotext, python3, softhsm2-util...). scripts/install-deps.sh instala
// todos: a falta de um é falha do teste, com o pacote que o traz, e nunca um
// teste pulado.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Sucesso quando o programa está no PATH; senão a falha diz o que instalar.
// Uso: ASSERT_TRUE(TemFerramenta("gbak"));
::testing::AssertionResult TemFerramenta(const QString& programa);

// Pasta de ferramentas de mentira posta na frente do PATH enquanto vive.
class TFerramentasFalsas {
public:
    TFerramentasFalsas() : m_path(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~TFerramentasFalsas() { qputenv("PATH", m_path); }

    // Script de shell; cada chamada fica registrada em chamadas.log.
    void Cria(const QString& nome, const QByteArray& corpo) const
    {
        const QString caminho = m_dir.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("#!/bin/sh\nD='" + QFile::encodeName(m_dir.path()) + "'\n" +
                "echo \"$(basename \"$0\") $*\" >> \"$D/chamadas.log\"\n" +
                "for a in \"$@\"; do ULTIMO=\"$a\"; done\n" + corpo + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QStringList Chamadas() const
    {
        QFile f(m_dir.filePath(QStringLiteral("chamadas.log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString Pasta() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};
