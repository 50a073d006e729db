// Textos tipográficos na forma simples (a tabela que a impressora térmica e
// os documentos fiscais usam) e os arquivos e pastas só do dono.
#include "platform/ArquivoPrivado.h"
#include "platform/ImpressoraTermica.h"
#include "platform/TextoTipografico.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace arquivo_privado_test {

namespace {

unsigned Modo(const QString& caminho)
{
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return 0xFFFF;
    return unsigned(st.st_mode & 07777);
}

TEST(TextoTipografico, FormasSimples)
{
    struct Caso {
        const char16_t* entrada;
        const char* esperado;
    };
    const Caso casos[] = {
        {u"\u201CPolo\u201D \u2018GG\u2019", "\"Polo\" 'GG'"},
        {u"1\u20132 \u2014 3 \u2212 4", "1-2 - 3 - 4"},
        {u"Marca\u2122 e mais\u2026", "MarcaTM e mais..."},
        {u"5\u20AC", "5EUR"},
        {u"\uFEFFA\u200BB\u00A0C", "AB C"},
        {u"sem nada a trocar", "sem nada a trocar"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TrocarTipograficos(QString::fromUtf16(c.entrada)), QString::fromUtf8(c.esperado))
            << c.esperado;
    // acentos e o resto ficam como estão
    EXPECT_EQ(TrocarTipograficos(QStringLiteral("Ação \U0001F382")), QStringLiteral("Ação \U0001F382"));
}

TEST(TextoTipografico, ImpressoraUsaAMesmaTabela)
{
    EXPECT_EQ(ImpressoraTermica::ParaCP850(QString::fromUtf16(u"\u201CA\u201D\u2026\u20AC")), QByteArray("\"A\"...EUR"));
}

TEST(ArquivoPrivado, PastasCriadasEArquivoSoDoDono)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    // uma pasta que já existe fica como está; as criadas, 0700
    const QString existente = raiz.filePath(QStringLiteral("existente"));
    ASSERT_TRUE(QDir().mkdir(existente));
    QFile::setPermissions(existente, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadOther | QFileDevice::ExeOther);
    ASSERT_TRUE(CriarPastaPrivada(existente + QStringLiteral("/a/b/")));
    EXPECT_EQ(Modo(existente), 0705u);
    EXPECT_EQ(Modo(existente + QStringLiteral("/a")), 0700u);
    EXPECT_EQ(Modo(existente + QStringLiteral("/a/b")), 0700u);
    EXPECT_TRUE(CriarPastaPrivada(existente + QStringLiteral("/a/b")));

    // um arquivo que era de todos fica só do dono ao ser gravado de novo
    const QString arquivo = existente + QStringLiteral("/a/b/doc.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    f.close();
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                       | QFileDevice::ReadOther);
    EXPECT_EQ(GravarArquivoPrivado(arquivo, "novo"), QString());
    EXPECT_EQ(Modo(arquivo), 0600u);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("novo"));
    f.close();

    // um arquivo novo já nasce 0600; uma pasta que não se cria diz false
    EXPECT_EQ(GravarArquivoPrivado(existente + QStringLiteral("/novo.pdf"), "x"), QString());
    EXPECT_EQ(Modo(existente + QStringLiteral("/novo.pdf")), 0600u);
    EXPECT_FALSE(CriarPastaPrivada(existente + QStringLiteral("/novo.pdf/sub")));
    EXPECT_FALSE(GravarArquivoPrivado(raiz.filePath(QStringLiteral("nao/existe.xml")), "x").isEmpty());
}

} // namespace

}  // namespace arquivo_privado_test
