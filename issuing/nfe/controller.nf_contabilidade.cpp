/*
 * Builds one month's package of XMLs for a document model and delivers it to the accountant. The
 * manual and the startup entry points run their own checks and then share the same assembly
 * routine, which writes the files, zips them, mails the zip or copies it to a folder, and
 * registers the delivery last. A notice to a remote service goes out just before that
 * registration, and its result is stored with it, so notices that failed can be repeated at a
 * later startup. The replaceable notice function is the state shared between calls. Failures come
 * back as text for the entry point to show.
 */
#include "issuing/nfe/controller.nf_contabilidade.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorApi.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf_contabilidade.h"
#include "data/QuorConfigPapel.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QStandardItemModel>

namespace {

const QString Quebra = QStringLiteral("\r\n");
const QString Titulo = QStringLiteral("XMLs para a contabilidade");

// Holds the replacement notice in a function-local static, built on first use. Returning a
// reference lets DefineAvisoRelatorioXml assign through it and RegistraRelatorioContabilidade test
// it.
std::function<bool(int, const QString&, bool)>& Aviso()
{
    static std::function<bool(int, const QString&, bool)> aviso;
    return aviso;
}

QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

// Camada "Carregando" enquanto o objeto vive (desligada também quando passa exceção).
class TCarregando : public TCarregandoDocumento {
public:
    // The window is looked up on each switch, so the layer does nothing when there is no NF
    // window.
    explicit TCarregando(const QString& situacao)
        : TCarregandoDocumento(
              [](bool liga, const QString& texto) {
                  if (JanelaNF()) JanelaNF()->Carregando(liga, texto);
              },
              situacao)
    {
    }
};

void Situacao(const QString& texto)
{
    if (JanelaNF()) JanelaNF()->DetalheCarregando(texto);
}

// Every model other than 55 falls into the NFC-e text, which goes into folder, file and message
// names.
QString Tipo(int modelo)
{
    return modelo == 55 ? QStringLiteral("NFEs") : QStringLiteral("NFCs");
}

// The CPF is used only when the CNPJ is empty after cleaning, so the test is made on the cleaned
// value.
QString DocumentoEmpresa()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const QString cnpj = Tools->LimpaDoc(Config->GetCNPJ());
    return cnpj.isEmpty() ? Tools->LimpaDoc(Config->GetCPF()) : cnpj;
}

// Trimming comes before any emptiness test, so an address made only of spaces counts as not
// configured.
QString EmailContabilidade()
{
    // Configurações que a função lê (contabilidade); encobre o Config global.
    const TConfigPapeis<IConfigContabilidade> Config;
    return Config->GetContabilidadeEmail().trimmed().toLower();
}

// ID 5 counts as no accountant even when an e-mail is filled in; any other ID still needs an
// address.
bool SemContabilidade()
{
    // Configurações que a função lê (contabilidade); encobre o Config global.
    const TConfigPapeis<IConfigContabilidade> Config;
    return Config->GetContabilidadeID() == 5 || EmailContabilidade().isEmpty();
}

} // namespace

// Gives three lines: the month and model, the reason, and the promise to retry. For March 2024 and
// model 55 the first line reads "03/2024 (modelo 55)".
QString FalhaNoPacoteAutomatico(const QDate& mes, int modelo, const std::exception& erro)
{
    return QStringLiteral("Não foi possível montar o pacote de %1 (modelo %2) para a contabilidade:")
               .arg(mes.toString(QStringLiteral("MM/yyyy")))
               .arg(modelo) +
           Quebra + TextoErro(erro) + Quebra + QStringLiteral("O envio será tentado de novo na próxima abertura do sistema.");
}

void DefineAvisoRelatorioXml(std::function<bool(int, const QString&, bool)> aviso)
{
    Aviso() = std::move(aviso);
}

// Without a company document nothing is sent, and a replacement notice is not called either.
// Otherwise the replacement, when set, takes the place of the whole network call.
bool RegistraRelatorioContabilidade(int modelo, bool emitido)
{
    try {
        const QString documento = DocumentoEmpresa();
        if (documento.isEmpty()) return false;
        if (Aviso()) return Aviso()(modelo, documento, emitido);
        TJsonObjeto json;
        json.Insere(QStringLiteral("modelo"), modelo);
        json.Insere(QStringLiteral("cnpj"), documento);
        json.Insere(QStringLiteral("emitido"), emitido);
        // The lambda writes this variable and reads json by reference from another thread, so both
        // must outlive the wait below.
        bool registrou = false;
        // O serviço fora da thread da janela (o cliente do serviço nasce na
        // thread que o usa).
        EsperaForaDaJanela(QStringLiteral("Registrando o envio para a contabilidade..."), [&] {
            QJsonValue resposta;
            TQuorApi api;
            registrou = api.API_POST(QStringLiteral("/api/clientes/registra_relatorio_xml"), &json, resposta);
        });
        return registrou;
    } catch (...) {
        // Swallowing the exception matters to MontaPacoteContabilidade: it calls this after the
        // package has been delivered, and an exception here would skip the registration of that
        // delivery.
        return false;
    }
}

// Uses two levels of protection: the inner try keeps one bad row from stopping the rest, the outer
// one covers the query itself, so startup goes on either way.
void ReenviaAvisosContabilidade()
{
    try {
        auto modelo = NovoNFContabilidadeModel();
        QStandardItemModel dados;
        modelo->pendentesDeAviso(dados);
        for (int r = 0; r < dados.rowCount(); ++r) {
            // Finds the cell by header name, so the order of the query's columns doesn't matter.
            // An unknown name gives an invalid QVariant, which converts to 0 or false.
            auto valor = [&](const QString& coluna) {
                for (int c = 0; c < dados.columnCount(); ++c)
                    if (dados.headerData(c, Qt::Horizontal).toString() == coluna) return dados.item(r, c)->data(Qt::DisplayRole);
                return QVariant();
            };
            try {
                const QVariant possui = valor(QStringLiteral("POSSUI"));
                // Accepts the flag as text, number or boolean. The values 1, "1" and "true" give
                // true; 0, "0", "false" and null give false.
                const bool emitido = possui.toString() == QStringLiteral("true") || possui.toInt() == 1 || possui.toBool();
                // The row is marked only after the service accepts the notice; a refused one is
                // left unmarked.
                if (RegistraRelatorioContabilidade(valor(QStringLiteral("MODELO")).toInt(), emitido))
                    modelo->marcaAvisado(valor(QStringLiteral("ID")).toInt());
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

// Returns true for a delivered package and also for a month with no documents. No path that
// returns false registers anything. On false, mensagem holds the reason, or is empty when the user
// gave up on saving. Database exceptions are not caught here, so callers must expect them.
bool MontaPacoteContabilidade(int modelo, bool automatico, QString& mensagem, const QDate& periodo)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    mensagem.clear();
    const QString tipo = Tipo(modelo);
    const QString mes = periodo.toString(QStringLiteral("MM/yyyy"));
    // Pasta de trabalho própria e única (só o usuário lê), apagada com tudo
    // dentro ao sair daqui, aconteça o que acontecer.
    const QString modeloPasta = QDir(QDir::tempPath())
                                    .filePath(QStringLiteral("contab_%1_%2_XXXXXX")
                                                  .arg(tipo, periodo.toString(QStringLiteral("yyyyMM"))));
    // The CSV and the zip are created in this folder too, so mailing or copying has to finish
    // before the function returns and the folder goes away.
    QTemporaryDir trabalho(modeloPasta);
    if (!trabalho.isValid()) {
        mensagem = QStringLiteral("Não foi possível criar a pasta temporária ") + modeloPasta;
        return false;
    }
    const QString pasta = trabalho.path();
    // Means of delivery passed to registra: 1 for the e-mail path, 2 for a folder. It changes
    // together with destino, which then holds the folder path instead of the address.
    int meio = 1;
    QString destino = EmailContabilidade();
    auto contab = NovoNFContabilidadeModel();

    Situacao(QStringLiteral("Separando os XMLs do período..."));
    QStringList linhas;
    int semXML = 0, lacunas = 0;
    const int n = contab->gravaArquivos(modelo, pasta, periodo, linhas, semXML, lacunas);
    // An empty month is registered as well, with count 0 and the emitted flag false, and no e-mail
    // leaves.
    if (n == 0) {
        contab->registra(modelo, 0, periodo, false, automatico, RegistraRelatorioContabilidade(modelo, false), 1,
                         destino);
        mensagem = QStringLiteral("Não há %1 autorizada em %2 — nada a enviar.").arg(tipo, mes);
        return true;
    }
    // Zero was handled above, so equality means not one document has its XML. With 12 of 12
    // missing it stops here; with 3 of 12 the package goes on and the e-mail body mentions the 3.
    if (n == semXML) {
        mensagem = QStringLiteral("As %1 nota(s) de %2 estão SEM o XML guardado.").arg(n).arg(mes) + Quebra +
                   QStringLiteral("Rode o Consultar nelas: ele recupera o arquivo. A nota autorizada na SEFAZ com outro "
                                  "conteúdo volta com o XML autorizado, pelo Importar XMLs.");
        return false;
    }

    const QString yyyymm = periodo.toString(QStringLiteral("yyyyMM"));
    const QString csv = QDir(pasta).filePath(QStringLiteral("Relatorio_%1_%2.csv").arg(tipo, yyyymm));
    {
        // The inner block closes the file before compression; with it still open, buffered lines
        // could be absent from the zip.
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            mensagem = QStringLiteral("Não foi possível gravar o relatório ") + csv;
            return false;
        }
        // The UTF-8 byte order mark lets spreadsheet programs read the accented letters correctly.
        QByteArray dados("\xEF\xBB\xBF");
        for (const QString& l : linhas) dados += (l + Quebra).toUtf8();
        f.write(dados);
    }

    Situacao(QStringLiteral("Compactando..."));
    const QString zip = QDir(pasta).filePath(QStringLiteral("Xml_%1_%2.zip").arg(tipo, yyyymm));
    if (!CompactaPacote(pasta, zip, mensagem)) return false;

    const qint64 tamanho = QFileInfo(zip).size();
    // The comparison is strict: a zip of exactly 26214400 bytes still goes by e-mail.
    if (tamanho > LimiteAnexoContabilidade) {
        // The size is cut to whole MB by integer division: 30000000 bytes show as 28. The 25 is
        // written by hand and must change along with LimiteAnexoContabilidade.
        mensagem = QStringLiteral("O pacote de %1 ficou com %2 MB e o limite de anexo é de %3 MB.")
                       .arg(mes)
                       .arg(tamanho / 1048576)
                       .arg(25);
        // The startup run asks no questions: it returns the size message and leaves the month
        // unregistered.
        if (automatico) return false;
        if (!Tools->Confirma(Titulo, Linhas({mensagem, QString(),
                                             QStringLiteral("Quer SALVAR o arquivo numa pasta, para mandar por outro meio?")}))) {
            mensagem.clear();
            return false;
        }
        QString escolhida;
        if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para salvar o pacote"), escolhida, true)) {
            mensagem.clear();
            return false;
        }
        const QString copia = QDir(escolhida).filePath(QFileInfo(zip).fileName());
        // QFile::copy doesn't overwrite, so an earlier copy has to go first. If the removal fails,
        // the copy fails too and is reported below.
        if (QFileInfo::exists(copia)) QFile::remove(copia);
        if (!QFile::copy(zip, copia)) {
            mensagem = QStringLiteral("Não foi possível salvar o arquivo em ") + escolhida;
            return false;
        }
        meio = 2;
        destino = escolhida;
        mensagem = QStringLiteral("Pacote de %1 salvo em %2 (%3 documento(s)).").arg(mes, escolhida).arg(n);
    } else {
        Situacao(QStringLiteral("Enviando o e-mail..."));
        const QString razao = Config->GetRazao().trimmed();
        QStringList corpo = {QStringLiteral("Segue em anexo o arquivo com os XMLs de %1.").arg(mes), QString(),
                             QStringLiteral("Empresa: ") + razao + QStringLiteral(" - ") +
                                 Tools->FormataCNPJCPF(DocumentoEmpresa()),
                             QStringLiteral("Documentos no período: %1 (modelo %2)").arg(n).arg(modelo)};
        if (semXML > 0)
            corpo << QStringLiteral("Obs.: %1 nota(s) do período estão sem o XML guardado — ver a coluna Status do "
                                    "relatório.")
                         .arg(semXML);
        if (lacunas > 0)
            corpo << QStringLiteral("Obs.: %1 número(s) do período não têm registro no sistema — ver o relatório.")
                         .arg(lacunas);
        corpo << QString() << QStringLiteral("Vai junto um relatório .csv com os documentos do período.") << QString()
              << QStringLiteral("Esse email foi gerado pelo sistema, favor não responder ou enviar algo por ele.");
        // This text survives only when there is no bridge, so the failure branch below has a
        // reason to show in that case.
        QString retorno = QStringLiteral("A ponte fiscal não está disponível nesta estação.");
        bool enviou = false;
        if (const auto ponte = PonteNF()) {
            const QString copia = Config->GetEmail().trimmed();
            const QString assunto = QStringLiteral("XMLs %1 %2 - %3").arg(tipo, mes, razao);
            // O servidor de e-mail fora da thread da janela.
            EsperaForaDaJanela(QStringLiteral("Enviando os XMLs de %1 para a contabilidade...").arg(mes), [&] {
                // Runs on another thread and writes enviou and retorno by reference; they are read
                // only after the wait ends.
                enviou = ponte->EnviaEmail(destino, copia, assunto, corpo, {zip}, retorno);
            });
        }
        if (!enviou) {
            mensagem = retorno;
            return false;
        }
        mensagem = QStringLiteral("XMLs de %1 (%2 documento(s)) enviados para %3.").arg(mes).arg(n).arg(destino);
    }
    // Both delivery paths meet here. The notice is evaluated before registra runs, and its failure
    // is merely recorded: the result stays true because the package was already delivered.
    contab->registra(modelo, n, periodo, true, automatico, RegistraRelatorioContabilidade(modelo, true), meio, destino);
    return true;
}

// Every check comes before the package is touched: production environment, whole month, configured
// accountant, no pending notes, user confirmation. The first that fails ends the call with false.
bool EnviaContabilidadeNF(int modelo, const QDate& inicio, const QDate& fim)
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    const QString descricao = modelo == 55 ? QStringLiteral("NF-e (55)") : QStringLiteral("NFC-e (65)");
    if (!Config->GetNFAmbienteProducao()) {
        Tools->Aviso(Titulo, Linhas({QStringLiteral("O sistema está em ambiente de HOMOLOGAÇÃO (teste)."),
                                     QStringLiteral("XMLs de homologação não têm valor fiscal e não são enviados para a "
                                                    "contabilidade."),
                                     QStringLiteral("Mude para PRODUÇÃO na aba Fiscal da Configuração e tente de novo.")}));
        return false;
    }
    QDate primeiro, ultimo;
    // Fills primeiro and ultimo; from here on primeiro, not inicio, identifies the month in the
    // queries and in the package.
    if (!ConfereMesInteiro(Titulo, inicio, fim, primeiro, ultimo)) return false;
    if (SemContabilidade()) {
        Tools->Aviso(Titulo, Linhas({QStringLiteral("Não há contabilidade configurada."),
                                     QStringLiteral("Escolha o escritório e confira o e-mail na aba Fiscal da Configuração.")}));
        return false;
    }
    const QString mes = primeiro.toString(QStringLiteral("MM/yyyy"));
    auto contab = NovoNFContabilidadeModel();
    QStandardItemModel pendentes;
    contab->pendencias(pendentes, modelo, primeiro);
    if (pendentes.rowCount() > 0) {
        auto coluna = [&pendentes](const QString& nome) {
            for (int c = 0; c < pendentes.columnCount(); ++c)
                if (pendentes.headerData(c, Qt::Horizontal).toString() == nome) return c;
            return -1;
        };
        const int cNNF = coluna(QStringLiteral("NNF")), cStatus = coluna(QStringLiteral("STATUS")),
                  cData = coluna(QStringLiteral("DATA"));
        QStringList texto = {QStringLiteral("Existem %1 nota(s) pendente(s) em %2, e o pacote não pode sair pela metade:")
                                 .arg(pendentes.rowCount())
                                 .arg(mes),
                             QString()};
        // Lists at most 15 notes to keep the dialog readable. With 20 pending, 15 are shown and
        // the next line says 5 more.
        for (int r = 0; r < pendentes.rowCount() && r < 15; ++r)
            texto << QStringLiteral("   nº %1 - %2 - %3")
                         .arg(pendentes.item(r, cNNF)->data(Qt::DisplayRole).toInt())
                         .arg(pendentes.item(r, cStatus)->data(Qt::DisplayRole).toString())
                         .arg(pendentes.item(r, cData)->data(Qt::DisplayRole).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (pendentes.rowCount() > 15) texto << QStringLiteral("   ... e mais %1.").arg(pendentes.rowCount() - 15);
        texto << QString() << QStringLiteral("Transmita, inutilize ou consulte cada uma delas e mande depois.");
        Tools->Aviso(Titulo, Linhas(texto));
        return false;
    }
    // The callback looks up an earlier delivery of the same model and month for the confirmation
    // step.
    if (!ConfirmaEnvioDoMes(Titulo, mes, descricao, ultimo, EmailContabilidade(),
                            [&](QDateTime& quando) { return contab->ultimoEnvio(modelo, primeiro, quando); }))
        return false;
    QString mensagem;
    bool ok = false;
    {
        // The block ends the loading layer before the result dialog opens.
        TCarregando carregando(QStringLiteral("Enviando os XMLs para a contabilidade..."));
        ok = MontaPacoteContabilidade(modelo, false, mensagem, primeiro);
    }
    if (ok) Tools->Sucesso(mensagem);
    else Tools->Aviso(Titulo, mensagem);
    return ok;
}

void VerificaContabilidadeNF()
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    // The order matters: SemContabilidade reads the configuration, so it runs only after both
    // pointers have been tested.
    if (!Config || !Tools || SemContabilidade()) return;
    // Comes before the environment check, so late notices are retried even while the system is in
    // the test environment.
    ReenviaAvisosContabilidade();
    if (!Config->GetNFAmbienteProducao()) return;
    // Despite its name, this holds a day in the previous month. addMonths clamps the day, so 31
    // March becomes the last day of February, and January goes back to December of the year
    // before. The next line then takes day 1.
    const QDate hoje = QDate::currentDate().addMonths(-1);
    const QDate mes(hoje.year(), hoje.month(), 1);
    auto contab = NovoNFContabilidadeModel();
    QString texto;
    bool falhou = false;
    for (const int modelo : {55, 65}) {
        if (modelo == 55 && !Config->GetNFAtiva55()) continue;
        if (modelo == 65 && !Config->GetNFAtiva65()) continue;
        QDateTime quando;
        // A delivery already registered for this model and month ends its turn, so reopening the
        // program doesn't send it twice.
        if (contab->ultimoEnvio(modelo, mes, quando)) continue;
        QStandardItemModel pendentes;
        contab->pendencias(pendentes, modelo, mes);
        if (pendentes.rowCount() > 0) {
            Tools->Aviso(Titulo, Linhas({QStringLiteral("Os XMLs de %1 (modelo %2) ainda NÃO foram enviados para a "
                                                        "contabilidade:")
                                             .arg(mes.toString(QStringLiteral("MM/yyyy")))
                                             .arg(modelo),
                                         QStringLiteral("há %1 nota(s) pendente(s) no período.").arg(pendentes.rowCount()),
                                         QString(), QStringLiteral("Entre em contato com o suporte.")}));
            // Nothing is registered for this model, so the check is made again at the next
            // startup; the other model still gets its turn.
            continue;
        }
        QString mensagem;
        bool ok = false;
        try {
            // Declared inside the try, so an exception takes the loading layer down before the
            // catch builds its message.
            TCarregando carregando(QStringLiteral("Enviando os XMLs para a contabilidade..."));
            ok = MontaPacoteContabilidade(modelo, true, mensagem, mes);
        } catch (const std::exception& e) {
            // Erro do banco ou do disco na partida: o mês fica sem registro
            // (volta na próxima abertura) e o motivo aparece agora.
            mensagem = FalhaNoPacoteAutomatico(mes, modelo, e);
        }
        // One failure is enough to show the joined text of both models as a warning, even if the
        // other was delivered.
        if (!ok) falhou = true;
        if (!mensagem.isEmpty()) {
            if (!texto.isEmpty()) texto += Quebra;
            texto += mensagem;
        }
    }
    if (texto.isEmpty()) return;
    if (falhou) Tools->Aviso(Titulo, texto);
    else Tools->Sucesso(texto);
}
