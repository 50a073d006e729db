/*
 * Exercises the file and text tools of TQuor: SHA-1 digests, the reversible encoding, the support
 * password, and packing and unpacking zip files. Each test gets its own folder and its own TQuor.
 * Tests that depend on settings write Config.ini first and then call IniciaConfig(), which fills
 * the global configuration that TearDown clears again. The zip tests build or read archives
 * straight through libzip, so the tools are compared with an independent reader and writer, and a
 * recording progress object keeps what was reported.
 */
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTools.h"

#include "tests/support/PastaTemporaria.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

namespace quor_arquivos_test {

namespace {

// Guarda cada relatório de progresso.
class TProgressoGravado : public IQuorProgresso {
public:
    struct Relato {
        int total;
        int posicao;
        QString titulo;
        QString texto;
    };
    void Atualiza(int total, int posicao, const QString& titulo, const QString& texto) override
    {
        relatos.push_back({total, posicao, titulo, texto});
    }
    // In order of arrival; the tests look at the first and last reports as well as the sequence of
    // names.
    std::vector<Relato> relatos;
};

// As operações de arquivo não dependem dos globais; cada teste tem a sua pasta.
class QuorArquivos : public TesteComPasta {
protected:
    // IniciaConfig() fills a global, so without this the settings of one test would reach the
    // next.
    void TearDown() override { FinalizaQuorCore(); }

    QString caminho(const QString& nome) const { return pasta.Arquivo(nome); }

    // Nomes das entradas do zip, como gravados (UTF-8 pela marca do cabeçalho).
    static QStringList Entradas(const QString& arquivo)
    {
        QStringList nomes;
        int erro = 0;
        zip_t* za = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
        // An archive that can't be opened gives an empty list, so the caller's comparison fails
        // with a readable message.
        if (!za) return nomes;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            // In strict mode libzip takes a name without the UTF-8 mark as CP437 and converts it,
            // so an unmarked "ação.xml" would come back garbled and fail the comparison.
            nomes << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_STRICT));
        }
        // Closes without writing anything to the archive.
        zip_discard(za);
        return nomes;
    }

    // Monta um zip com as entradas dadas (nome -> conteúdo; nome terminado em "/" é pasta).
    static void MontaZip(const QString& arquivo, const QList<QPair<QByteArray, QByteArray>>& entradas)
    {
        int erro = 0;
        // Truncating lets a test build the same file name again in a loop without keeping the old
        // entries.
        zip_t* za = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        ASSERT_NE(za, nullptr);
        for (const auto& e : entradas) {
            if (e.first.endsWith('/')) {
                zip_dir_add(za, e.first.constData(), ZIP_FL_ENC_UTF_8);
                continue;
            }
            // libzip doesn't copy the buffer and reads it when the archive is closed. The bytes
            // are therefore held on the heap until then, and the final 0 below tells libzip not to
            // free them itself.
            QByteArray* dados = new QByteArray(e.second);
            zip_source_t* fonte = zip_source_buffer(za, dados->constData(), zip_uint64_t(dados->size()), 0);
            ASSERT_GE(zip_file_add(za, e.first.constData(), fonte, ZIP_FL_ENC_UTF_8), 0);
            guardados().push_back(std::unique_ptr<QByteArray>(dados));
        }
        ASSERT_EQ(zip_close(za), 0);
        // The buffers may go just after zip_close() has read them; clearing earlier would leave
        // the sources pointing at freed memory.
        guardados().clear();
    }
    // Holds the contents of the entries while an archive is being built. The pointers matter: the
    // vector may grow and move its elements, but each QByteArray stays at the same address.
    static std::vector<std::unique_ptr<QByteArray>>& guardados()
    {
        static std::vector<std::unique_ptr<QByteArray>> v;
        return v;
    }

    // Created before the test body runs, so before any IniciaConfig(): the tools have to look up
    // the configuration when called, not when built.
    TQuor tools;
};

} // namespace

// Fixed digests, so a change of the salt or of the text encoding shows up here.
TEST_F(QuorArquivos, Sha1TextoComOSal)
{
    const struct {
        const char* texto;
        const char* sha1;
    } casos[] = {
        {"", "71402305e9a2648423bdd8feefb985f112497a53"}, // o sal sozinho
        {"abc", "b6dd3df43055475ea2d4d54673245dd9542ece79"},
        {"ação", "9102314dda49d452ad2e975e77dbf21e26be1aa2"}, // bytes UTF-8
    };
    for (const auto& c : casos) {
        EXPECT_EQ(tools.Sha1Texto(QString::fromUtf8(c.texto)), QString::fromLatin1(c.sha1)) << c.texto;
    }
}

TEST_F(QuorArquivos, ExtraiSha1DoArquivo)
{
    pasta.Grava(QStringLiteral("abc.txt"), "abc");
    // The plain digest, without the salt: Sha1Texto gives another value for the same "abc".
    EXPECT_EQ(tools.ExtraiSha1(caminho(QStringLiteral("abc.txt"))),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));

    // Maior que um bloco de leitura.
    QByteArray grande;
    // The bytes vary with the position (i = 26 gives 182 + 2 = 184), so a block that is skipped,
    // repeated or swapped would change the digest.
    for (int i = 0; i < 200000; ++i) grande.append(char(i * 7 + i / 13));
    pasta.Grava(QStringLiteral("grande.bin"), grande);
    EXPECT_EQ(tools.ExtraiSha1(caminho(QStringLiteral("grande.bin"))),
              QString::fromLatin1(QCryptographicHash::hash(grande, QCryptographicHash::Sha1).toHex()));

    const QString falta = caminho(QStringLiteral("nao existe.zip"));
    try {
        tools.ExtraiSha1(falta);
        FAIL() << "esperava EQuor";
    } catch (const EQuor& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("ExtraiSha1: Arquivo não encontrado: ") + falta);
    }
}

TEST_F(QuorArquivos, CodificaEDecodifica)
{
    // Valores guardados com as tabelas padrão continuam legíveis.
    EXPECT_EQ(tools.Codifica(QStringLiteral("1")), QStringLiteral("5EA"));
    EXPECT_EQ(tools.Decodifica(QStringLiteral("5EA")), QStringLiteral("1"));
    // Three hexadecimal digits per byte, so nine letters give 27. The value also depends on the
    // position: the two letters "e" become BD1 and 72C.
    EXPECT_EQ(tools.Codifica(QStringLiteral("masterkey")), QStringLiteral("8B96B025D4932444B5B4D77AEF6"));
    EXPECT_EQ(tools.Codifica(QStringLiteral("   ")), QString());
    EXPECT_EQ(tools.Codifica(QString()), QString());
    // Blanks, tabs and line breaks at the ends are dropped before encoding; the ones inside stay,
    // as the round trips below show.
    EXPECT_EQ(tools.Codifica(QStringLiteral(" \tabc\r\n")), tools.Codifica(QStringLiteral("abc")));
    // Quatro dígitos: um caractere, o quarto dígito é ignorado.
    EXPECT_EQ(tools.Decodifica(QStringLiteral("5EA0")), QStringLiteral("1"));

    for (const QString& t : {QStringLiteral("SENHA123"), QStringLiteral("ação ÇÃO"),
                             QStringLiteral("uma senha bem mais comprida que trinta e dois caracteres"),
                             QString(QChar(0x7F)) + QStringLiteral("x")}) {
        const QString c = tools.Codifica(t);
        // The size counts UTF-8 bytes, not characters: "ação ÇÃO" has 8 characters but 12 bytes,
        // hence 36 digits.
        EXPECT_EQ(c.size(), t.toUtf8().size() * 3) << t.toStdString();
        EXPECT_EQ(c, c.toUpper());
        EXPECT_EQ(tools.Decodifica(c), t) << t.toStdString();
    }

    // "000" has valid digits and is refused all the same, so the decoded value is checked too, not
    // just the characters.
    for (const QString& ruim : {QStringLiteral("XYZ"), QStringLiteral("5E-"), QStringLiteral("000")}) {
        EXPECT_THROW(tools.Decodifica(ruim), EQuor) << ruim.toStdString();
    }
}

TEST_F(QuorArquivos, CodificaUsaAChaveDaConfiguracao)
{
    TChaveCodificacao propria = TChaveCodificacao::Padrao();
    // Position 0 of the tables serves the first byte, the one used by the one-character text
    // below.
    propria.Multiplicador[0] = 3;
    propria.Soma[0] = 7;
    pasta.Grava(QStringLiteral("Config.ini"), "[DADOS]\nChave Codificacao=" + propria.ParaTexto().toUtf8() + "\n");
    IniciaConfig();
    const QString c = tools.Codifica(QStringLiteral("1"));
    // 154 is 9A in hexadecimal, padded to three digits. Decoding goes back: (154 - 7) / 3 = 49,
    // the character "1". With the standard tables the same text gave 5EA.
    EXPECT_EQ(c, QStringLiteral("09A")); // 49 * 3 + 7
    EXPECT_EQ(tools.Decodifica(c), QStringLiteral("1"));
    EXPECT_EQ(Config->SenhaBanco(), QStringLiteral("masterkey"));
}

TEST_F(QuorArquivos, SenhaSuporte)
{
    // Sem configuração: o resumo salgado da senha padrão, nunca a senha.
    const QString padrao = tools.SenhaSuporte();
    // The result comes in two forms: a digest when nothing is configured, and the decoded text
    // when the key is present. EhHashSenha tells them apart, and a digest has to be checked with
    // ConfereHashSenha instead of a plain comparison.
    ASSERT_TRUE(EhHashSenha(padrao));
    EXPECT_TRUE(ConfereHashSenha(QStringLiteral("8085617"), padrao));
    EXPECT_FALSE(ConfereHashSenha(QStringLiteral("8085618"), padrao));

    // Encoded with the standard tables because this Config.ini has no key of its own.
    pasta.Grava(QStringLiteral("Config.ini"),
                "[DADOS]\nSenha Suporte=" + CodificaComChave(QStringLiteral("246810"), TChaveCodificacao::Padrao()).toUtf8() +
                    "\n");
    IniciaConfig();
    EXPECT_EQ(tools.SenhaSuporte(), QStringLiteral("246810"));

    // Valor danificado: a padrão.
    pasta.Grava(QStringLiteral("Config.ini"), "[DADOS]\nSenha Suporte=XYZ\n");
    IniciaConfig();
    // Equal to the first result, so the default digest has to come out the same from one call to
    // the next.
    EXPECT_EQ(tools.SenhaSuporte(), padrao);
}

TEST_F(QuorArquivos, CompactaEDescompactaComNomesUtf8ERepetidos)
{
    pasta.Grava(QStringLiteral("a/ação.xml"), "<a>primeiro</a>");
    pasta.Grava(QStringLiteral("b/ação.xml"), "<a>segundo</a>");
    pasta.Grava(QStringLiteral("c/Nota fiscal 1.xml"), QByteArray(100000, 'x'));
    const QString zip = caminho(QStringLiteral("saida/pacote.zip"));
    QDir().mkpath(caminho(QStringLiteral("saida")));

    auto progresso = std::make_shared<TProgressoGravado>();
    // The missing file and the folder in the list are skipped without making the call fail; it
    // still returns true for the three files that were packed.
    EXPECT_TRUE(tools.Compacta({caminho(QStringLiteral("a/ação.xml")), caminho(QStringLiteral("falta.xml")),
                                caminho(QStringLiteral("b/ação.xml")), caminho(QStringLiteral("c/Nota fiscal 1.xml")),
                                caminho(QStringLiteral("c"))},
                               zip, progresso));
    // Só os arquivos que existem, pelo nome sem pasta, os repetidos com o mesmo nome.
    EXPECT_EQ(Entradas(zip), (QStringList{QStringLiteral("ação.xml"), QStringLiteral("ação.xml"),
                                          QStringLiteral("Nota fiscal 1.xml")}));
    ASSERT_FALSE(progresso->relatos.empty());
    QStringList relatados;
    for (const auto& r : progresso->relatos) {
        EXPECT_EQ(r.total, 100);
        EXPECT_EQ(r.titulo, QStringLiteral("Compactando..."));
        EXPECT_GE(r.posicao, 0);
        EXPECT_LE(r.posicao, 100);
        // Several reports in a row may carry the same name, so repeats are joined. The two entries
        // called "ação.xml" follow each other and join as well, which is why three files give two
        // names.
        if (!r.texto.isEmpty() && (relatados.isEmpty() || relatados.last() != r.texto)) relatados << r.texto;
    }
    EXPECT_EQ(relatados, (QStringList{QStringLiteral("ação.xml"), QStringLiteral("Nota fiscal 1.xml")}));
    EXPECT_EQ(progresso->relatos.back().posicao, 100);

    // Descompactando, o segundo com o mesmo nome fica por cima do primeiro.
    auto progresso2 = std::make_shared<TProgressoGravado>();
    // The destination folder doesn't exist yet; unpacking creates it.
    tools.Descompacta(zip, caminho(QStringLiteral("destino")), progresso2);
    EXPECT_EQ(pasta.Le(QStringLiteral("destino/ação.xml")), QByteArray("<a>segundo</a>"));
    EXPECT_EQ(pasta.Le(QStringLiteral("destino/Nota fiscal 1.xml")), QByteArray(100000, 'x'));
    ASSERT_FALSE(progresso2->relatos.empty());
    EXPECT_EQ(progresso2->relatos.front().titulo, QStringLiteral("Descompactando pacote.zip..."));
    EXPECT_EQ(progresso2->relatos.front().texto, QStringLiteral("ação.xml"));
    EXPECT_EQ(progresso2->relatos.back().posicao, 100);
    EXPECT_EQ(progresso2->relatos.back().texto, QStringLiteral("Nota fiscal 1.xml"));
}

TEST_F(QuorArquivos, CompactaSemArquivos)
{
    const QString zip = caminho(QStringLiteral("pacote.zip"));
    pasta.Grava(QStringLiteral("pacote.zip"), "antigo");
    // Lista vazia: nada é feito, nem o arquivo antigo é apagado.
    EXPECT_FALSE(tools.Compacta({}, zip, nullptr));
    EXPECT_TRUE(QFile::exists(zip));
    // Só arquivos que faltam: o antigo é apagado e nenhum é gravado.
    EXPECT_FALSE(tools.Compacta({caminho(QStringLiteral("falta1.xml")), caminho(QStringLiteral("falta2.xml"))}, zip,
                                nullptr));
    EXPECT_FALSE(QFile::exists(zip));
}

TEST_F(QuorArquivos, DescompactaMantemAsSubpastas)
{
    const QString zip = caminho(QStringLiteral("schemas.zip"));
    // Just "Schemas/" has an entry of its own. The folders NFe and São Paulo appear only inside
    // file names and must be created on the way.
    MontaZip(zip, {{"Schemas/", {}},
                   {"Schemas/NFe/nfe_v4.00.xsd", "<xs:schema/>"},
                   {"Schemas/NFe/São Paulo/ç.txt", "ç"},
                   {"leiame.txt", "ok"}});
    tools.Descompacta(zip, caminho(QStringLiteral("dest")), nullptr);
    EXPECT_EQ(pasta.Le(QStringLiteral("dest/Schemas/NFe/nfe_v4.00.xsd")), QByteArray("<xs:schema/>"));
    EXPECT_EQ(pasta.Le(QStringLiteral("dest/Schemas/NFe/São Paulo/ç.txt")), QByteArray("ç"));
    EXPECT_EQ(pasta.Le(QStringLiteral("dest/leiame.txt")), QByteArray("ok"));
}

TEST_F(QuorArquivos, DescompactaRecusaEntradaForaDaPasta)
{
    // One path climbs directly, one hides the climb behind a subfolder, and one is absolute. From
    // dest/x, both relative ones would land in dest/fora.txt.
    for (const QByteArray& ruim : {QByteArray("../fora.txt"), QByteArray("a/../../fora.txt"), QByteArray("/tmp/fora.txt")}) {
        const QString zip = caminho(QStringLiteral("mau.zip"));
        // The good entry comes first on purpose: if names were checked while extracting, bom.txt
        // would already be on disk when the bad one is met. All names have to be checked before
        // the first write.
        MontaZip(zip, {{"bom.txt", "1"}, {ruim, "2"}});
        EXPECT_THROW(tools.Descompacta(zip, caminho(QStringLiteral("dest/x")), nullptr), EQuor) << ruim.constData();
        // Nada foi gravado, nem a entrada boa.
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("dest/x/bom.txt"))));
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("dest/fora.txt"))));
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("fora.txt"))));
    }
}

TEST_F(QuorArquivos, DescompactaArquivoRuimLevantaEQuor)
{
    pasta.Grava(QStringLiteral("ruim.zip"), "isto não é um zip");
    try {
        tools.Descompacta(caminho(QStringLiteral("ruim.zip")), caminho(QStringLiteral("dest")), nullptr);
        FAIL() << "esperava EQuor";
    } catch (const EQuor& e) {
        // The message names the file without its folder; whatever detail surrounds this text is
        // left open.
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao descompactar o arquivo ruim.zip!")));
    }
    // An archive that doesn't exist raises the same exception type as a damaged one, so callers
    // need a single catch.
    EXPECT_THROW(tools.Descompacta(caminho(QStringLiteral("falta.zip")), caminho(QStringLiteral("dest")), nullptr),
                 EQuor);
}

}  // namespace quor_arquivos_test
