/*
 * Checks how TArquivoIni reads and rewrites a settings file, using a temporary folder for each
 * test. The constructor loads the file, GravaTexto changes the content in memory, and just Salva
 * puts it on disk. Results are mostly compared byte by byte, because an edit must leave the rest
 * of the file as it was. Bad keys and files that cannot be read or written raise EArquivoIni.
 */
#include "platform/ArquivoIni.h"

#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace arquivo_ini_test {

class ArquivoIni : public TesteComPasta {
protected:
    // The path of the same Config.ini that the tests write and read directly through pasta.
    QString caminho() const { return pasta.Arquivo(QStringLiteral("Config.ini")); }
};

TEST_F(ArquivoIni, ArquivoNovoTemASecaoEAsChavesNaOrdem)
{
    // A file that does not exist yet is not an error: it opens as empty content, with no sections.
    TArquivoIni ini(caminho());
    EXPECT_FALSE(ini.ExisteSecao(QStringLiteral("DADOS")));
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Senha Banco"), QStringLiteral("ABC"));
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Porta Banco"), QStringLiteral("0"));
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Hash Sistema"), QString());
    ini.Salva();
    EXPECT_EQ(pasta.Le(QStringLiteral("Config.ini")),
              QByteArray("[DADOS]\nSenha Banco=ABC\nPorta Banco=0\nHash Sistema=\n"));
}

TEST_F(ArquivoIni, GravarUmaChaveMudaSoAquelaLinha)
{
    // BOM, CRLF, comentários, outra seção, espaços em volta do "=" e
    // maiúsculas diferentes: tudo fica como estava, menos a linha gravada.
    const QByteArray original =
        "\xEF\xBB\xBF; configurações\r\n"
        "[Outra]\r\n"
        "Terminal=9\r\n"
        "\r\n"
        "[dados]\r\n"
        "Senha Banco = 8BA \r\n"
        "terminal=2\r\n"
        "Local Banco=C:\\Balvex\\DB.fdb\r\n"
        "\r\n"
        "[Fim]\r\n"
        "X=1\r\n";
    pasta.Grava(QStringLiteral("Config.ini"), original);

    TArquivoIni ini(caminho());
    // The section is written [dados] and is still found as DADOS; keys ignore case too. The value
    // loses its outer spaces, so "= 8BA " reads as 8BA.
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Senha Banco")), QStringLiteral("8BA"));
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("TERMINAL")), QStringLiteral("2"));
    EXPECT_EQ(ini.LeTexto(QStringLiteral("Outra"), QStringLiteral("Terminal")), QStringLiteral("9"));
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Local Banco")),
              QStringLiteral("C:\\Balvex\\DB.fdb"));
    EXPECT_EQ(ini.Chaves(QStringLiteral("DADOS")),
              (QStringList{QStringLiteral("Senha Banco"), QStringLiteral("terminal"), QStringLiteral("Local Banco")}));

    // The existing line keeps its own spelling, "terminal", and only its value changes. The new
    // key below goes after the last key of the section, before the blank line, with the CRLF
    // ending of the file.
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Terminal"), QStringLiteral("3"));
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Ultima Pasta"), QStringLiteral("/home/caixa"));
    ini.Salva();

    const QByteArray esperado =
        "\xEF\xBB\xBF; configurações\r\n"
        "[Outra]\r\n"
        "Terminal=9\r\n"
        "\r\n"
        "[dados]\r\n"
        "Senha Banco = 8BA \r\n"
        "terminal=3\r\n"
        "Local Banco=C:\\Balvex\\DB.fdb\r\n"
        "Ultima Pasta=/home/caixa\r\n"
        "\r\n"
        "[Fim]\r\n"
        "X=1\r\n";
    EXPECT_EQ(pasta.Le(QStringLiteral("Config.ini")), esperado);
}

TEST_F(ArquivoIni, LeituraDeChavesVaziasAusentesERepetidas)
{
    pasta.Grava(QStringLiteral("Config.ini"),
                "[DADOS]\nLocal Banco=\nTerminal=4\nTerminal=5\nsem igual\n=sem chave\nUTF8=ção\n");
    TArquivoIni ini(caminho());
    EXPECT_TRUE(ini.ExisteChave(QStringLiteral("DADOS"), QStringLiteral("Local Banco")));
    // A key that exists with no value returns an empty text; the default is used only when the key
    // is missing.
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Local Banco"), QStringLiteral("x")), QString());
    EXPECT_FALSE(ini.ExisteChave(QStringLiteral("DADOS"), QStringLiteral("Porta Banco")));
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Porta Banco"), QStringLiteral("0")),
              QStringLiteral("0"));
    // A primeira ocorrência vale, para ler e para gravar.
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Terminal")), QStringLiteral("4"));
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DADOS"), QStringLiteral("UTF8")), QStringLiteral("ção"));
    EXPECT_FALSE(ini.ExisteChave(QStringLiteral("OUTRA"), QStringLiteral("Terminal")));
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Terminal"), QStringLiteral("6"));
    // The lines without "=" or without a key name stay in place, as does the second Terminal. The
    // content is checked in memory, without saving.
    EXPECT_EQ(ini.Conteudo(),
              QByteArray("[DADOS]\nLocal Banco=\nTerminal=6\nTerminal=5\nsem igual\n=sem chave\nUTF8=ção\n"));
}

TEST_F(ArquivoIni, ValorComQuebraDeLinhaNaoCriaOutraChave)
{
    TArquivoIni ini(caminho());
    // If the break were written as it is, the rest of the value would become a line of its own and
    // be read as the key Senha Banco. CR and LF each turn into a space, hence the two spaces
    // expected below.
    ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Termica Impressora"),
                   QStringLiteral("EPSON\r\nSenha Banco=000"));
    ini.Salva();
    // Read again from disk by a second object, since the first could answer from memory.
    TArquivoIni relido(caminho());
    EXPECT_FALSE(relido.ExisteChave(QStringLiteral("DADOS"), QStringLiteral("Senha Banco")));
    EXPECT_EQ(relido.LeTexto(QStringLiteral("DADOS"), QStringLiteral("Termica Impressora")),
              QStringLiteral("EPSON  Senha Banco=000"));
}

TEST_F(ArquivoIni, ChaveInvalidaEArquivoQueNaoSeGravaLevantamErro)
{
    TArquivoIni ini(caminho());
    // An empty name, one with "=", one shaped like a section header and one with a line break:
    // none could be read back reliably as the same key.
    for (const QString& chave : {QString(), QStringLiteral("a=b"), QStringLiteral("[X]"), QStringLiteral("a\nb")}) {
        EXPECT_THROW(ini.GravaTexto(QStringLiteral("DADOS"), chave, QStringLiteral("1")), EArquivoIni)
            << chave.toStdString();
    }
    // Uma pasta no lugar do arquivo: não se lê nem se grava.
    ASSERT_TRUE(QDir().mkpath(pasta.Arquivo(QStringLiteral("Pasta.ini"))));
    EXPECT_THROW(TArquivoIni(pasta.Arquivo(QStringLiteral("Pasta.ini"))), EArquivoIni);
    // With the folder missing, opening and changing still work, as they touch memory alone; the
    // error comes at Salva.
    TArquivoIni semPasta(pasta.Arquivo(QStringLiteral("nao/existe/Config.ini")));
    semPasta.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_THROW(semPasta.Salva(), EArquivoIni);
}

}  // namespace arquivo_ini_test
