// Cliente do serviço web: JSON, hash, download conferido, upload, progresso e
// a conferência do certificado do servidor, contra um serviço falso em
// 127.0.0.1.
#include "data/QuorApi.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "platform/PastaPrograma.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <mutex>

namespace api_cliente_test {

namespace {

// Guarda os relatos de progresso.
class TProgressoGravado final : public IQuorProgresso {
public:
    // One report as it arrived. Total and Posicao are kept as sent, so a test can check both the
    // scale (100) and the point reached on it.
    struct TRelato {
        int Total;
        int Posicao;
        QString Titulo;
        QString Texto;
    };
    // Appends the report in arrival order, so Relatos.back() is the last one sent. The lock covers
    // this append alone: the tests read Relatos without it, so they must do that after the API
    // call has returned.
    void Atualiza(int total, int posicao, const QString& titulo, const QString& texto) override
    {
        std::lock_guard<std::mutex> t(m_trava);
        Relatos.push_back({total, posicao, titulo, texto});
    }
    std::vector<TRelato> Relatos;

private:
    std::mutex m_trava;
};

// O texto técnico da falha (o que vai ao Erros.log); a frase que o usuário
// lê é conferida à parte.
QString Mensagem(const std::function<void()>& f)
{
    // Handlers are tried in the order written. The service one stays first because service
    // failures can also be caught as EQuor, as the log test further down does; with the general
    // handler on top, those failures would yield Mensagem() instead of the technical text from
    // Detalhe().
    try {
        f();
    } catch (const EQuorServico& e) {
        return e.Detalhe();
    } catch (const EQuor& e) {
        return e.Mensagem();
    }
    // Marker for a call that did not throw. Unlike an empty string it shows up clearly in a failed
    // check, and StatusAceitosPorGetEPost compares against it to prove success.
    return QStringLiteral("<não levantou>");
}

// Gives each test its own fake server and client, with the test folder and the dialog recorder
// coming from the base. The client is not told the server's address here: it follows the program's
// configuration, which is why a test can aim the same api object at another server by calling that
// server's ConfiguraPrograma().
class ApiCliente : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs against a server that did not start.
        ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
        servidor.ConfiguraPrograma();
    }
    QString Arquivo(const QString& nome) const { return pasta.Arquivo(nome); }

    // Declared before api on purpose to keep: members are destroyed in reverse order, so the
    // client goes away while the server still exists.
    TServidorFalso servidor;
    TQuorApi api;
};

// Builds a reply from a status and raw bytes. The body is not checked or formatted, which lets
// tests pass blank text and broken JSON through it as well.
TRespostaFalsa Json(int status, const QByteArray& corpo)
{
    TRespostaFalsa r;
    r.Status = status;
    r.Corpo = corpo;
    return r;
}

}  // namespace

// The accepted statuses differ by method: GET takes 200 and 206, POST takes 200 and 201. The table
// gives each method the status that only the other accepts, so merging both rules into one shared
// list would fail here. The body is the same in all cases, leaving the status alone to decide.
TEST_F(ApiCliente, StatusAceitosPorGetEPost)
{
    struct TCaso {
        const char* metodo;
        int status;
        bool aceito;
    };
    const TCaso casos[] = {{"GET", 200, true},  {"GET", 206, true},  {"GET", 201, false}, {"GET", 500, false},
                           {"POST", 200, true}, {"POST", 201, true}, {"POST", 206, false}, {"POST", 404, false}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(c.status));
        // Registering the same route again replaces the earlier reply. The loop depends on this,
        // since all the cases use one route.
        servidor.Responde("/api/teste", Json(c.status, "{\"ok\":true}"));
        // Declared inside the loop so that the value parsed in an accepted case cannot carry over
        // into the check of a refused one.
        QJsonValue resposta;
        const QString msg = Mensagem([&] {
            if (QByteArray(c.metodo) == "GET") {
                api.API_GET(QStringLiteral("/api/teste"), resposta);
            } else {
                TJsonObjeto corpo;
                corpo.Insere(QStringLiteral("a"), 1);
                api.API_POST(QStringLiteral("/api/teste"), &corpo, resposta);
            }
        });
        if (c.aceito) {
            EXPECT_EQ(msg, QStringLiteral("<não levantou>"));
            EXPECT_TRUE(resposta.toObject().value(QStringLiteral("ok")).toBool());
        } else {
            // The inner reason carries the status, the route and the raw reply body. For POST with
            // 404 it reads "Servidor retornou HTTP 404. Verifique a rota: /api/teste", then a line
            // break and the body.
            EXPECT_TRUE(msg.contains(QStringLiteral("Servidor retornou HTTP %1. Verifique a rota: /api/teste\r\nResposta: {\"ok\":true}")
                                         .arg(c.status)))
                << msg.toStdString();
            // The outer text is not the same for both methods: GET has "GET em " and POST has "o
            // POST em: " with a colon. Both use the full address, while the inner reason shows
            // just the route.
            const QString externo = QByteArray(c.metodo) == "GET"
                                        ? QStringLiteral("Erro ao efetuar GET em ") + servidor.Endereco() + QStringLiteral("/api/teste!")
                                        : QStringLiteral("Erro ao efetuar o POST em: ") + servidor.Endereco() + QStringLiteral("/api/teste!");
            EXPECT_TRUE(msg.contains(QuebraMensagem + externo + QuebraMensagem + QStringLiteral("Erro: "))) << msg.toStdString();
            // The check stops at "API_" because the method name that follows differs between GET
            // and POST cases.
            EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorApi - API_"))) << msg.toStdString();
            // A default QJsonValue is null, so this accepts an output left untouched as well as
            // one reset to undefined. What it rules out is a refused body being handed to the
            // caller as a result.
            EXPECT_TRUE(resposta.isUndefined() || resposta.isNull());
        }
    }
}

// Compares the request byte by byte, so it fixes the key order and the absence of spaces as well
// as the values. The fields leave in the order of the Insere calls, "versao" before "cnpj"; a
// QJsonObject would sort the keys and send "cnpj" first.
TEST_F(ApiCliente, PostEnviaJsonCompactoComCabecalhosECredenciais)
{
    servidor.Responde("/api/clientes/versao", Json(201, "[1,2]"));
    TJsonObjeto corpo;
    // The value holds a quotation mark, so the expected body has it escaped: 12"3 goes out as
    // 12\"3. Insere returns something that can be chained, which the second call uses.
    corpo.Insere(QStringLiteral("versao"), QStringLiteral("1.0.0.0")).Insere(QStringLiteral("cnpj"), QStringLiteral("12\"3"));
    QJsonValue resposta;
    ASSERT_TRUE(api.API_POST(QStringLiteral("/api/clientes/versao"), &corpo, resposta));
    // The reply is a JSON array at the root, so the parsing must not be limited to objects.
    EXPECT_EQ(resposta.toArray().size(), 2);

    const TRequisicaoFalsa r = servidor.Requisicoes().last();
    EXPECT_EQ(r.Metodo, "POST");
    EXPECT_EQ(r.Corpo, "{\"versao\":\"1.0.0.0\",\"cnpj\":\"12\\\"3\"}");
    EXPECT_EQ(r.Cabecalhos.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.Cabecalhos.value("accept"), "application/json");
    // Basic authentication: user, colon and password are joined, turned into UTF-8 and then
    // encoded in Base64. No credentials were written by this test yet, so the defaults are
    // expected.
    const QByteArray esperado = "Basic " + (TConfiguracaoApi::UsuarioPadrao() + QLatin1Char(':') + TConfiguracaoApi::SenhaPadrao())
                                               .toUtf8()
                                               .toBase64();
    EXPECT_EQ(r.Cabecalhos.value("authorization"), esperado);

    // As credenciais vêm da configuração (senha cifrada).
    GravaConfigIni({{QStringLiteral("Api Usuario"), QStringLiteral("outro")},
                    {QStringLiteral("Api Senha"), Tools->Codifica(QStringLiteral("s3nh@"))}});
    servidor.Responde("/api/clientes/versao", Json(200, "{}"));
    // The api object is the same one that sent the defaults above. The new pair reaching the
    // server shows that credentials are looked up again after construction and not fixed on first
    // use.
    ASSERT_TRUE(api.API_GET(QStringLiteral("/api/clientes/versao"), resposta));
    const TRequisicaoFalsa g = servidor.Requisicoes().last();
    EXPECT_EQ(g.Metodo, "GET");
    EXPECT_EQ(g.Cabecalhos.value("authorization"), "Basic " + QByteArray("outro:s3nh@").toBase64());
    // A GET has no body to describe, so it sends Accept but no Content-Type.
    EXPECT_FALSE(g.Cabecalhos.contains("content-type"));
    EXPECT_EQ(g.Cabecalhos.value("accept"), "application/json");
}

// Covers replies whose status is accepted but whose body cannot be used, then arguments refused
// before a request is made. The two groups are told apart by the server's request count.
TEST_F(ApiCliente, RespostasInvalidasEArgumentos)
{
    QJsonValue resposta;
    // Spaces and line breaks alone count as an empty body, which is reported as such and not as a
    // JSON syntax error.
    servidor.Responde("/api/vazia", Json(200, "  \r\n "));
    EXPECT_TRUE(Mensagem([&] { api.API_GET(QStringLiteral("/api/vazia"), resposta); })
                    .contains(QStringLiteral("Servidor retornou HTTP 200, mas o corpo da resposta está vazio. Rota: /api/vazia")));

    servidor.Responde("/api/torta", Json(200, "{nao json"));
    // GET puts the route and the received content on parts of their own, separated by
    // QuebraMensagem. The POST text checked below keeps the route in the first sentence and ends
    // it with "!". The parser's own words after "Erro: " are not checked.
    const QString get = Mensagem([&] { api.API_GET(QStringLiteral("/api/torta"), resposta); });
    EXPECT_TRUE(get.contains(QStringLiteral("Resposta recebida, mas não é um JSON válido.") + QuebraMensagem +
                             QStringLiteral("Rota: /api/torta") + QuebraMensagem + QStringLiteral("Conteúdo: {nao json") +
                             QuebraMensagem + QStringLiteral("Erro: ")))
        << get.toStdString();
    // An object without fields is a valid argument: the call gets as far as reading the server's
    // reply. Only a null pointer is refused, as checked further down.
    TJsonObjeto corpo;
    const QString post = Mensagem([&] { api.API_POST(QStringLiteral("/api/torta"), &corpo, resposta); });
    EXPECT_TRUE(post.contains(QStringLiteral("Resposta recebida, mas não é um JSON válido. Rota: /api/torta!") + QuebraMensagem +
                              QStringLiteral("Erro: ")))
        << post.toStdString();

    // Taken after the requests above, so the comparison at the end covers just the two calls with
    // bad arguments.
    const int antes = servidor.Requisicoes().size();
    EXPECT_TRUE(Mensagem([&] { api.API_GET(QString(), resposta); }).endsWith(QStringLiteral("Erro: ARota não pode ser vazia.")));
    EXPECT_TRUE(Mensagem([&] { api.API_POST(QStringLiteral("/api/x"), nullptr, resposta); })
                    .endsWith(QStringLiteral("Erro: AConteudo (JSON) não pode ser nulo.")));
    EXPECT_EQ(servidor.Requisicoes().size(), antes);
}

// Separates a reply without the "hash" field from one where the field is present but empty. Each
// has its own reason, wrapped in the same outer text. The file name in both comes from the last
// part of the route, NCMs.txt.
TEST_F(ApiCliente, HashDoArquivoPublicado)
{
    struct TCaso {
        QByteArray corpo;
        QString esperado; // hash ou trecho do erro
        bool erro;
    };
    const TCaso casos[] = {
        {"{\"hash\":\"abc123\"}", QStringLiteral("abc123"), false},
        {"{\"outro\":\"x\"}", QStringLiteral("Campo \"hash\" ausente na resposta!") + QuebraMensagem + QStringLiteral("Arquivo: NCMs.txt"), true},
        {"{\"hash\":\"\"}", QStringLiteral("Servidor retornou hash vazio para: NCMs.txt!"), true},
    };
    for (const TCaso& c : casos) {
        servidor.Responde("/api/download/hash/NCMs.txt", Json(200, c.corpo));
        // Starts with a leftover value so that the failing cases prove the output is cleared.
        // Without that, a caller who handles the error could go on with the hash of an earlier
        // file.
        QString hash = QStringLiteral("lixo");
        const QString msg = Mensagem([&] { api.API_HASH(QStringLiteral("/api/download/hash/NCMs.txt"), hash); });
        if (c.erro) {
            EXPECT_TRUE(msg.contains(c.esperado)) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("Erro ao Hash SHA1 do arquivo NCMs.txt!") + QuebraMensagem + QStringLiteral("Erro: ")));
            EXPECT_TRUE(hash.isEmpty());
        } else {
            EXPECT_EQ(hash, c.esperado);
        }
    }
}

// With an empty hash argument the client fetches the hash itself before the file, from the same
// route with "hash/" before the name: /api/download/cest.csv leads to /api/download/hash/cest.csv.
// The destination folders are not created by the test, so the download has to make them.
TEST_F(ApiCliente, DownloadConferidoPeloHash)
{
    servidor.Publica(QStringLiteral("cest.csv"), "COD;DESCR\n0100100;Teste\n");
    const QString destino = Arquivo(QStringLiteral("sub/pasta/cest.csv"));
    ASSERT_TRUE(api.API_DOWNLOAD(QStringLiteral("/api/download/cest.csv"), destino, QString(), false));
    EXPECT_EQ(pasta.Le(QStringLiteral("sub/pasta/cest.csv")), "COD;DESCR\n0100100;Teste\n");
    EXPECT_EQ(servidor.Contagem("/api/download/hash/cest.csv"), 1);
    EXPECT_EQ(api.ArquivoAtual, QStringLiteral("cest.csv"));
    // O download não manda Accept nem Content-Type.
    const TRequisicaoFalsa r = servidor.Requisicoes().last();
    // The last request is the file itself, because the hash is asked for first.
    EXPECT_FALSE(r.Cabecalhos.contains("accept"));
    EXPECT_FALSE(r.Cabecalhos.contains("content-type"));
    // Listing the folder proves that the final name is the only file there, with no temporary one
    // left beside it.
    EXPECT_EQ(QDir(Arquivo(QStringLiteral("sub/pasta"))).entryList(QDir::Files), QStringList{QStringLiteral("cest.csv")});
}

// On a direct call, a failed download also costs the file that was at the destination: "antigo" is
// there before the call and the folder is empty after it. A caller that must keep its local copy
// cannot point the download straight at it. Only a failure in the earlier hash request leaves the
// destination alone.
TEST_F(ApiCliente, DownloadAdulteradoEApagado)
{
    // Publishes one content under the SHA-1 of another, so the transfer itself succeeds and only
    // the comparison at the end can fail.
    servidor.Publica(QStringLiteral("cest.csv"), "conteudo trocado", TServidorFalso::Sha1("conteudo original"));
    pasta.Grava(QStringLiteral("data/cest.csv"), "antigo");
    const QString destino = Arquivo(QStringLiteral("data/cest.csv"));
    const QString msg = Mensagem([&] { api.API_DOWNLOAD(QStringLiteral("/api/download/cest.csv"), destino, QString(), false); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorApi - API_DOWNLOAD: Linha: ")));
    EXPECT_TRUE(msg.contains(QuebraMensagem + QStringLiteral("Erro ao baixar arquivo /api/download/cest.csv!") + QuebraMensagem +
                             QStringLiteral("Erro: Download concluído, mas o arquivo está adulterado: /api/download/cest.csv")))
        << msg.toStdString();
    EXPECT_TRUE(QDir(Arquivo(QStringLiteral("data"))).entryList(QDir::Files).isEmpty()) << "nenhum arquivo parcial fica";

    // Status recusado: também nada fica.
    const QString m404 = Mensagem([&] { api.API_DOWNLOAD(QStringLiteral("/api/download/nada.csv"), destino, QStringLiteral("abc"), false); });
    // A hash was passed in ("abc"), so no hash request is made and this 404 comes from the
    // download route itself.
    EXPECT_TRUE(m404.contains(QStringLiteral("Erro: Servidor retornou HTTP 404. Verifique a rota: /api/download/nada.csv!"))) << m404.toStdString();
    EXPECT_TRUE(QDir(Arquivo(QStringLiteral("data"))).entryList(QDir::Files).isEmpty());

    // Falha ao pedir o hash chega sem mudança e não toca em arquivo.
    pasta.Grava(QStringLiteral("data/cest.csv"), "antigo");
    // Here the hash argument is empty, so the unknown file already fails at the hash request. That
    // error reaches the caller with its own text, without the outer "Erro ao baixar arquivo", and
    // the old file is still intact because the destination had not been touched.
    const QString mh = Mensagem([&] { api.API_DOWNLOAD(QStringLiteral("/api/download/nada.csv"), destino, QString(), false); });
    EXPECT_TRUE(mh.contains(QStringLiteral("Erro ao Hash SHA1 do arquivo nada.csv!"))) << mh.toStdString();
    EXPECT_FALSE(mh.contains(QStringLiteral("Erro ao baixar arquivo")));
    EXPECT_EQ(pasta.Le(QStringLiteral("data/cest.csv")), "antigo");
}

TEST_F(ApiCliente, DownloadDescompactado)
{
    const QString zip = Arquivo(QStringLiteral("origem.zip"));
    ASSERT_TRUE(CriaZipTeste(zip, {{QStringLiteral("a.txt"), "A"}, {QStringLiteral("sub/b.txt"), "B"}}));
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No hash is given to Publica, so the published one matches the content and the download
    // passes its check.
    servidor.Publica(QStringLiteral("pacote.zip"), f.readAll());
    // The last argument asks for unpacking. Entries are laid out relative to the folder of the
    // downloaded file, so "sub/b.txt" ends up in dest/sub, and the package itself is removed
    // afterwards.
    ASSERT_TRUE(api.API_DOWNLOAD(QStringLiteral("/api/download/pacote.zip"), Arquivo(QStringLiteral("dest/pacote.zip")), QString(), true));
    EXPECT_EQ(pasta.Le(QStringLiteral("dest/a.txt")), "A");
    EXPECT_EQ(pasta.Le(QStringLiteral("dest/sub/b.txt")), "B");
    EXPECT_FALSE(QFileInfo::exists(Arquivo(QStringLiteral("dest/pacote.zip"))));
}

// The expected total picks the unit. 1048576 bytes is exactly 1 MB and is shown with one decimal;
// one byte less stays in KB, where 1048575 / 1024 = 1023.999 is rounded to 1024.
TEST_F(ApiCliente, ProgressoDoDownloadDeKBParaMB)
{
    struct TCaso {
        qsizetype tamanho;
        QString final;
    };
    const TCaso casos[] = {{1048576, QStringLiteral("1,0 MB de 1,0 MB")}, {1048575, QStringLiteral("1024 KB de 1024 KB")}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.tamanho);
        // A new recorder for each size, so the last report cannot be one from the previous case.
        // The test keeps its own shared pointer to read the reports after the call.
        auto progresso = std::make_shared<TProgressoGravado>();
        api.Progresso = progresso;
        const QByteArray dados(c.tamanho, 'x');
        servidor.Publica(QStringLiteral("grande.bin"), dados);
        // Passing the hash saves the separate hash request, so the file is the only transfer.
        ASSERT_TRUE(api.API_DOWNLOAD(QStringLiteral("/api/download/grande.bin"), Arquivo(QStringLiteral("grande.bin")),
                                     QString::fromLatin1(TServidorFalso::Sha1(dados)), false));
        ASSERT_FALSE(progresso->Relatos.empty());
        // Only the last report is checked. It must be 100 of 100, with the received and total
        // sizes equal in the text.
        const auto& ultimo = progresso->Relatos.back();
        EXPECT_EQ(ultimo.Total, 100);
        EXPECT_EQ(ultimo.Posicao, 100);
        EXPECT_EQ(ultimo.Titulo, QStringLiteral("Baixando grande.bin..."));
        EXPECT_EQ(ultimo.Texto, c.final);
    }

    // Sem tamanho na resposta não há progresso.
    auto progresso = std::make_shared<TProgressoGravado>();
    api.Progresso = progresso;
    TRespostaFalsa sem;
    sem.Corpo = QByteArray(5000, 'y');
    // Without a length there is no total from which to work out a percentage, so no report is sent
    // at all. The transfer still completes and its 5000 bytes are still compared with the hash.
    sem.SemTamanho = true;
    servidor.Responde("/api/download/sem.bin", sem);
    ASSERT_TRUE(api.API_DOWNLOAD(QStringLiteral("/api/download/sem.bin"), Arquivo(QStringLiteral("sem.bin")),
                                 QString::fromLatin1(TServidorFalso::Sha1(sem.Corpo)), false));
    EXPECT_TRUE(progresso->Relatos.empty());
    EXPECT_EQ(pasta.Le(QStringLiteral("sem.bin")), sem.Corpo);
}

// The arguments are the expected size and then the received one, but the text shows them the other
// way round. The function is static, so no server or fixture is needed.
TEST(ApiTextoTamanho, FormasDoTexto)
{
    struct TCaso {
        int64_t esperado, recebido;
        const char* texto;
    };
    // The total sets the unit for both numbers: 524288 received of 1048576 reads "0,5 MB", not 512
    // KB. MB values have one decimal after a comma: 3 * 1048576 + 104858 bytes is just over 3.1
    // MB. KB values are whole, so 1536 / 1024 = 1.5 shows as 2, and the text can read "2 KB de 2
    // KB" before the transfer is complete.
    const TCaso casos[] = {{1048575, 0, "0 KB de 1024 KB"},
                           {1048576, 524288, "0,5 MB de 1,0 MB"},
                           {10 * 1048576, 3 * 1048576 + 104858, "3,1 MB de 10,0 MB"},
                           {2048, 1536, "2 KB de 2 KB"}};
    for (const TCaso& c : casos) EXPECT_EQ(TQuorApi::TextoTamanho(c.esperado, c.recebido), QString::fromUtf8(c.texto));
}

TEST_F(ApiCliente, UploadComRotaECorpo)
{
    // The client builds the final route from the one it is given, adding the file name and the
    // SHA-1 of the content. The reply is registered under that full route, so a wrong name, order
    // or hash would miss it. The 201 reply has an empty body, which an upload accepts although
    // API_GET treats one as an error.
    servidor.Responde("/api/uploads/backup_cliente/12345678000195/2026.01.02_03.04.05.fbk/" +
                          TServidorFalso::Sha1("conteudo do backup"),
                      Json(201, ""));
    pasta.Grava(QStringLiteral("bkp/2026.01.02_03.04.05.fbk"), "conteudo do backup");
    ASSERT_TRUE(api.API_UPLOAD(QStringLiteral("/api/uploads/backup_cliente/12345678000195"),
                               Arquivo(QStringLiteral("bkp/2026.01.02_03.04.05.fbk"))));
    const TRequisicaoFalsa r = servidor.Requisicoes().last();
    EXPECT_EQ(r.Metodo, "POST");
    EXPECT_EQ(r.Corpo, "conteudo do backup");
    EXPECT_EQ(r.Cabecalhos.value("content-type"), "application/octet-stream");
    // The body is the raw file with nothing around it: "conteudo do backup" is 18 bytes.
    EXPECT_EQ(r.Cabecalhos.value("content-length"), "18");
    EXPECT_EQ(r.Cabecalhos.value("accept"), "application/json");

    // Status recusado.
    pasta.Grava(QStringLiteral("outro.fbk"), "x");
    // 206 is refused for an upload, although API_GET accepts it.
    servidor.Responde("/api/up/outro.fbk/" + TServidorFalso::Sha1("x"), Json(206, "parcial"));
    const QString m = Mensagem([&] { api.API_UPLOAD(QStringLiteral("/api/up"), Arquivo(QStringLiteral("outro.fbk"))); });
    // The address in the message is the route as the caller gave it, without the file name and
    // hash that were added for the request. The local path follows on its own part.
    EXPECT_TRUE(m.contains(QStringLiteral("Erro ao efetuar UPLOAD em: ") + servidor.Endereco() + QStringLiteral("/api/up") + QuebraMensagem +
                           QStringLiteral("Arquivo: ") + Arquivo(QStringLiteral("outro.fbk")) + QuebraMensagem + QStringLiteral("Erro: Servidor retornou HTTP 206.")))
        << m.toStdString();

    // Arquivo que falta: falha antes de qualquer conexão.
    const int antes = servidor.Requisicoes().size();
    const QString falta = Mensagem([&] { api.API_UPLOAD(QStringLiteral("/api/up"), Arquivo(QStringLiteral("nao.fbk"))); });
    EXPECT_TRUE(falta.endsWith(QStringLiteral("Erro: Arquivo não encontrado para upload: ") + Arquivo(QStringLiteral("nao.fbk"))));
    EXPECT_EQ(servidor.Requisicoes().size(), antes);
}

// O que chega a quem mostra a falha ao usuário (a partida, o backup online,
// a atualização de schemas e relatórios) é uma frase em português com a
// causa e o que fazer; o texto técnico (rota, endereço, resposta do
// servidor) vai uma vez ao Erros.log.
TEST_F(ApiCliente, FalhaDizACausaEmPortuguesEODetalheVaiParaOLog)
{
    servidor.Responde("/api/fora", Json(500, "Internal Server Error"));
    servidor.Responde("/api/sumiu", Json(404, "Not Found"));
    servidor.Responde("/api/torta", Json(200, "{torta"));
    // The hash of another content makes the download fail at the comparison, the one case in the
    // table where the server's replies are all successful.
    servidor.Publica(QStringLiteral("cest.csv"), "COD;DESCR\n", TServidorFalso::Sha1("outro"));
    pasta.Grava(QStringLiteral("bkp/copia.fbk"), "conteudo do backup");
    servidor.Responde("/api/uploads/backup_cliente/12345678000195/copia.fbk/" + TServidorFalso::Sha1("conteudo do backup"),
                      Json(403, "Forbidden"));
    QJsonValue resposta;
    // Each case pairs a call with the start of the sentence for the user and a piece of the
    // technical text expected in the log. The causes are UTF-8 literals, so they go through
    // QString::fromUtf8 before they are compared.
    const struct {
        const char* caso;
        std::function<void()> chama;
        const char* causa;
        const char* detalhe; // no Erros.log
    } casos[] = {
        {"serviço fora do ar", [&] { api.API_GET(QStringLiteral("/api/fora"), resposta); },
         "o serviço da Velmarde está com problema no momento. Tente de novo mais tarde.", "HTTP 500"},
        {"rota que não existe", [&] { api.API_GET(QStringLiteral("/api/sumiu"), resposta); },
         "o serviço da Velmarde não tem o arquivo ou o endereço pedido. Avise o suporte.", "HTTP 404"},
        {"resposta que não é JSON", [&] { api.API_GET(QStringLiteral("/api/torta"), resposta); },
         "o serviço da Velmarde respondeu de um jeito que o programa não entende.", "não é um JSON válido"},
        {"arquivo adulterado",
         [&] { api.API_DOWNLOAD(QStringLiteral("/api/download/cest.csv"), Arquivo(QStringLiteral("cest.csv")), QString(), false); },
         "o arquivo baixado do serviço da Velmarde não confere com o publicado", "está adulterado"},
        {"backup online recusado",
         [&] { api.BackupOnline(QStringLiteral("12345678000195"), Arquivo(QStringLiteral("bkp/copia.fbk"))); },
         "o serviço da Velmarde recusou o acesso desta instalação. Avise o suporte.", "HTTP 403"},
    };
    const QString log = CaminhoPrograma(QStringLiteral(".\\Erros.log"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The log is removed before each case, so the single line required below belongs to this
        // call and not to an earlier one.
        QFile::remove(log);
        QString frase;
        try {
            c.chama();
            // Records a failure without leaving the loop. The sentence then stays empty, so the
            // checks below fail too, and the remaining cases still run.
            ADD_FAILURE() << "não levantou";
        } catch (const EQuor& e) {
            frase = TextoErro(e);
        }
        // The cause is compared only as the beginning of what follows the fixed opening. The text
        // for the tampered file has no final stop in the table, which leaves room for the rest of
        // its sentence; the ending is checked separately.
        EXPECT_TRUE(frase.startsWith(QStringLiteral("Não foi possível concluir a operação com o serviço da Velmarde: ") +
                                     QString::fromUtf8(c.causa)))
            << frase.toStdString();
        EXPECT_TRUE(frase.endsWith(QStringLiteral(" Os detalhes técnicos ficaram no arquivo Erros.log.")))
            << frase.toStdString();
        // Pieces of the technical text that must not reach the user: status, address, source
        // position, route and the nested "Erro:" label.
        for (const QString& tecnico : {QStringLiteral("HTTP"), QStringLiteral("127.0.0.1"), QStringLiteral("Linha:"),
                                       QStringLiteral("/api/"), QStringLiteral("Erro:")})
            EXPECT_FALSE(frase.contains(tecnico)) << frase.toStdString();
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "sem Erros.log";
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One failure must give one line, even when it passes through several layers, as
        // BackupOnline does on top of the upload. A technical text written with its line breaks
        // would also be counted here as more than one line.
        ASSERT_EQ(linhas.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - Serviço da Velmarde: "))) << linhas.first().toStdString();
        EXPECT_TRUE(linhas.first().contains(QString::fromUtf8(c.detalhe))) << linhas.first().toStdString();
    }
}

// Two certificates are refused for different reasons: one is signed by itself, the other carries a
// different name. Checking only the issuer or only the name would let one of them through.
TEST_F(ApiCliente, ServidorNaoConfiavelRecusado)
{
    const TCertificadosServidor& c = TCertificadosServidor::Instancia();
    struct TCaso {
        const char* nome;
        QString cert, chave;
    };
    const TCaso casos[] = {{"auto-assinado", c.Estranho, c.EstranhoChave}, {"outro nome", c.OutroNome, c.OutroNomeChave}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A separate server for each certificate. Its ConfiguraPrograma() below makes the shared
        // api object talk to it instead of to the fixture's server.
        TServidorFalso falso(caso.cert, caso.chave);
        ASSERT_TRUE(falso.Ok());
        // A valid reply is ready, so if the certificate were accepted the call would succeed and
        // the message check would fail.
        falso.Responde("/api/teste", Json(200, "{}"));
        falso.ConfiguraPrograma();
        QJsonValue resposta;
        const QString msg = Mensagem([&] { api.API_GET(QStringLiteral("/api/teste"), resposta); });
        EXPECT_TRUE(msg.contains(QStringLiteral("Erro: Falha na comunicação com o servidor"))) << msg.toStdString();
        // The refusal comes before any HTTP request is sent, so the server does not receive the
        // route or the authorization header.
        EXPECT_TRUE(falso.Requisicoes().isEmpty());
    }

    // Sem a AC da instalação só valem as do sistema: a AC de teste não.
    servidor.Responde("/api/teste", Json(200, "{}"));
    // The loop left the configuration pointing at a server that has since been destroyed, so the
    // address goes back to the fixture's server. The empty "Api CA" is the only other change,
    // which ties the failure to the missing authority.
    GravaConfigIni({{QStringLiteral("Api Endereco"), servidor.Endereco()}, {QStringLiteral("Api CA"), QString()}});
    QJsonValue resposta;
    EXPECT_TRUE(Mensagem([&] { api.API_GET(QStringLiteral("/api/teste"), resposta); }).contains(QStringLiteral("Falha na comunicação")));
    // The loop spoke only to its own servers, so this count has been zero since the start of the
    // test.
    EXPECT_TRUE(servidor.Requisicoes().isEmpty());

    // Com ela, a mesma requisição passa; a senha nunca aparece nas mensagens.
    servidor.ConfiguraPrograma();
    EXPECT_TRUE(api.API_GET(QStringLiteral("/api/teste"), resposta));
    servidor.Responde("/api/teste", Json(500, "{}"));
    // The 500 forces a technical message that carries the address and the reply, and the password
    // in use must not be in it.
    EXPECT_FALSE(Mensagem([&] { api.API_GET(QStringLiteral("/api/teste"), resposta); }).contains(TConfiguracaoApi::SenhaPadrao()));
}

}  // namespace api_cliente_test
