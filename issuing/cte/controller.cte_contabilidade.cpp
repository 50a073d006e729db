// Pacote mensal dos XMLs de CT-e para a contabilidade, pelo controlador de
// CT-e: o envio manual de um mês inteiro (da lista), a verificação automática
// do mês anterior (uma vez por abertura do programa) e o pacote que os dois
// montam (XMLs, relatório .csv, zip, e-mail ou pasta, registro do envio em
// NF_CONTABILIDADE e o aviso ao serviço do fornecedor).
#include "issuing/cte/controller.cte_contabilidade.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorApi.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/cte/model.cte_contabilidade.h"
#include "issuing/nfe/controller.nf_contabilidade.h"
#include "issuing/nfe/model.nf_contabilidade.h"
#include "data/QuorConfigPapel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

// Ends the lines of both the messages and the .csv report.
const QString Quebra = QStringLiteral("\r\n");
const QString TituloContabilidade = QStringLiteral("XMLs para a contabilidade");

// Holds the replacement size function; empty means that the real file is measured. It is shared by
// the whole process, so a replacement stays in force until DefineTamanhoPacoteCT is called again.
std::function<int64_t(const QString&)>& MedidaPacote()
{
    static std::function<int64_t(const QString&)> medida;
    return medida;
}

QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

// Camada "Carregando" enquanto o objeto vive (desligada também quando passa exceção).
class TCarregandoPacote : public TCarregandoDocumento {
public:
    explicit TCarregandoPacote(const QString& titulo)
        : TCarregandoDocumento(
              [](bool liga, const QString& texto) {
                  // The window is looked up again on each call, so switching the layer off does
                  // nothing if the window has gone in the meantime.
                  if (JanelaCT()) JanelaCT()->Carregando(liga, texto);
              },
              titulo)
    {
    }
};

// Returns the address trimmed and in lower case. An empty result counts as no accounting office in
// SemContabilidade.
QString EmailContabilidade()
{
    // Configurações que a função lê (contabilidade); encobre o Config global.
    const TConfigPapeis<IConfigContabilidade> Config;
    return Config->GetContabilidadeEmail().trimmed().toLower();
}

// Escritório 5 é "nenhum" (e um valor abaixo de 1 vale como ele).
bool SemContabilidade()
{
    // Configurações que a função lê (contabilidade); encobre o Config global.
    const TConfigPapeis<IConfigContabilidade> Config;
    const int escritorio = Config->GetContabilidadeID();
    // An office without an e-mail is also treated as none, so the package is never built without
    // an address to send it to.
    return escritorio < 1 || escritorio == 5 || EmailContabilidade().isEmpty();
}

// The CNPJ has priority, and the CPF is used only when the CNPJ is empty after cleaning.
QString DocumentoEmpresa()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const QString cnpj = Tools->LimpaDoc(Config->GetCNPJ());
    return cnpj.isEmpty() ? Tools->LimpaDoc(Config->GetCPF()) : cnpj;
}

// Finds the column by its exact header name, so the order of the columns in the query does not
// matter. An unknown name gives an empty text. The row must exist and have an item in the column
// found, because the item is used directly.
QString Coluna(const QStandardItemModel& dados, int linha, const QString& nome)
{
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == nome) return dados.item(linha, c)->data(Qt::DisplayRole).toString();
    return QString();
}

// Reads the edit role in order to get the date itself rather than a displayed text. An unknown
// column gives an invalid QDate.
QDate ColunaData(const QStandardItemModel& dados, int linha, const QString& nome)
{
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == nome) return dados.item(linha, c)->data(Qt::EditRole).toDate();
    return QDate();
}

} // namespace

// An empty function restores the measuring of the real file.
void DefineTamanhoPacoteCT(std::function<int64_t(const QString&)> medida)
{
    MedidaPacote() = std::move(medida);
}

int64_t TCTController::TamanhoArquivo(const QString& arquivo)
{
    // The replacement, when there is one, answers in place of the disk, which lets the size limit
    // be exercised without a huge file. Without it, a file that does not exist counts as 0 bytes.
    if (MedidaPacote()) return MedidaPacote()(arquivo);
    const QFileInfo info(arquivo);
    return info.exists() ? int64_t(info.size()) : 0;
}

void TCTController::MostraProgresso(const QString& texto)
{
    if (!JanelaCT()) return;
    JanelaCT()->DetalheCarregando(texto);
    // Lets the window repaint during the long steps that run on its thread. User input is left
    // out, so a click cannot start another operation in the middle of the package.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TCTController::RegistraEnvioApi(int modelo, bool enviado)
{
    // No exception gets out of here: a failed notice becomes false, which the caller records, and
    // does not undo a package that has already been delivered.
    try {
        bool registrou = false;
        // Both documents are read before the work leaves the window's thread, so the worker uses
        // these copies and does not touch Config. The result is read right after the wait, which
        // therefore has to last until the work is done.
        const QString cnpj = Config->GetCNPJ();
        const QString cpf = Config->GetCPF();
        // O serviço fora da thread da janela (o cliente do serviço nasce na
        // thread que o usa).
        EsperaForaDaJanela(QStringLiteral("Registrando o envio para a contabilidade..."), [&] {
            TQuorApi api;
            registrou = api.RegistraRelatorioXml(modelo, enviado, cnpj, cpf);
        });
        return registrou;
    } catch (...) {
        return false;
    }
}

// The result and the message are read together. True means the month is settled, even with nothing
// to send. False with a message is a failure to show, and false with an empty message means that
// the user gave up.
bool TCTController::MontaPacote(int modelo, bool automatico, QString& mensagem, const QDate& data)
{
    mensagem.clear();
    const QString tipo = modelo == 57 ? QStringLiteral("CTEs") : QStringLiteral("CTOSs");
    const QString mes = data.toString(QStringLiteral("MM/yyyy"));
    // This form sorts by date and has no slash, so it can go into file names. For model 57 and
    // March 2024 the report is Relatorio_CTEs_202403.csv and the package is Xml_CTEs_202403.zip,
    // while the texts show 03/2024.
    const QString aaaamm = data.toString(QStringLiteral("yyyyMM"));
    // Pasta de trabalho própria e única (só o usuário lê), apagada com tudo
    // dentro ao sair daqui, aconteça o que acontecer.
    const QString modeloPasta =
        QDir(QDir::tempPath()).filePath(QStringLiteral("contab_%1_%2_XXXXXX").arg(tipo, aaaamm));
    // QTemporaryDir replaces the final XXXXXX with a unique suffix. The folder lasts as long as
    // this object, so the e-mail or the copy has to be finished before the method returns.
    QTemporaryDir trabalho(modeloPasta);
    if (!trabalho.isValid()) {
        mensagem = QStringLiteral("Não foi possível criar a pasta temporária ") + modeloPasta;
        return false;
    }
    const QDir pasta(trabalho.path());

    MostraProgresso(QStringLiteral("Separando os XMLs do período..."));
    QStringList linhas;
    int faltantes = 0, semXML = 0;
    // Writes the XMLs into the folder and returns how many documents the month has. The same call
    // fills the report lines, the count of missing numbers and the count of documents without XML.
    const int n = NovoCTContabilidadeModel()->gravaArquivos(modelo, pasta.path(), faltantes, semXML, &linhas, data);
    auto registro = NovoNFContabilidadeModel();
    QString destino = EmailContabilidade();
    // A month without documents is a success: it is recorded with quantity 0 and as not sent, and
    // no file or e-mail is produced.
    if (n == 0) {
        const bool avisado = RegistraEnvioApi(modelo, false);
        registro->registra(modelo, 0, data, false, automatico, avisado, 1, destino);
        mensagem = QStringLiteral("Não há CT-e autorizado em %1 (modelo %2) — nada a enviar.").arg(mes).arg(modelo);
        return true;
    }
    // Stops only when every document lacks its XML, and records nothing. With 4 documents and 4
    // without XML it fails; with 1 without XML it goes on, and the e-mail mentions that one.
    if (n == semXML) {
        mensagem = Linhas({QStringLiteral("Os %1 CT-e de %2 estão SEM o XML guardado.").arg(n).arg(mes),
                           QStringLiteral("Rode o Consultar neles: ele recupera o arquivo. O CT-e autorizado na SEFAZ com outro "
                                          "conteúdo volta com o XML autorizado, pelo Importar XMLs.")});
        return false;
    }

    {
        // The block destroys the QFile, and so closes the report, before the folder is compressed.
        QFile csv(pasta.filePath(QStringLiteral("Relatorio_%1_%2.csv").arg(tipo, aaaamm)));
        // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding and show the
        // accents correctly.
        QByteArray bytes("\xEF\xBB\xBF");
        for (const QString& l : linhas) bytes += (l + Quebra).toUtf8();
        // The flush is part of the test because write may only fill the buffer; a full disk could
        // otherwise show up after the report had been taken as good.
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate) || csv.write(bytes) != bytes.size() || !csv.flush()) {
            mensagem = QStringLiteral("Não foi possível gravar o relatório ") + csv.fileName();
            return false;
        }
    }

    MostraProgresso(QStringLiteral("Compactando..."));
    // The package is created inside the working folder itself, so it disappears together with the
    // XMLs and the report.
    const QString zip = pasta.filePath(QStringLiteral("Xml_%1_%2.zip").arg(tipo, aaaamm));
    if (!CompactaPacote(pasta.path(), zip, mensagem)) return false;

    const int64_t tamanho = TamanhoArquivo(zip);
    // Way of delivery stored with the record: 1 for e-mail, 2 for a folder.
    int meio = 1;
    // Only a package above the limit is diverted; one of exactly that size still goes by e-mail.
    if (tamanho > LimiteAnexoContabilidadeCT) {
        mensagem = QStringLiteral("O pacote de %1 ficou com %2 MB e o limite de anexo é de %3 MB.")
                       .arg(mes)
                       .arg(tamanho / 1048576)
                       .arg(25);
        // The automatic run asks no questions. It returns the message and leaves before the record
        // is written, so the month is not marked as sent.
        if (automatico) return false;
        if (!Tools->Confirma(TituloContabilidade,
                             Linhas({mensagem, QString(),
                                     QStringLiteral("Quer SALVAR o arquivo numa pasta, para mandar por outro meio?")}))) {
            // The user has already seen this text in the question, so it is cleared to keep
            // EnviaContabilidade from showing it again as a failure.
            mensagem.clear();
            return false;
        }
        QString escolhida;
        if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para salvar o pacote"), escolhida, true) ||
            escolhida.trimmed().isEmpty()) {
            mensagem.clear();
            return false;
        }
        const QString copia = QDir(escolhida).filePath(QFileInfo(zip).fileName());
        // QFile::copy does not overwrite, so an earlier package of the same month has to be
        // removed first or the copy would fail.
        if (QFileInfo::exists(copia)) QFile::remove(copia);
        if (!QFile::copy(zip, copia)) {
            mensagem = QStringLiteral("Não foi possível salvar o arquivo em ") + escolhida;
            return false;
        }
        meio = 2;
        // From here on the destination is the chosen folder and not the e-mail address, and that
        // is what goes into the record.
        destino = escolhida.trimmed();
        mensagem = QStringLiteral("Pacote de %1 salvo em %2 (%3 documento(s)).").arg(mes, escolhida).arg(n);
    } else {
        MostraProgresso(QStringLiteral("Enviando o e-mail..."));
        const QString razao = Config->GetRazao().trimmed();
        QStringList corpo = {QStringLiteral("Segue em anexo o arquivo com os XMLs de CT-e de %1.").arg(mes), QString(),
                             QStringLiteral("Empresa: ") + razao + QStringLiteral(" - ") +
                                 Tools->FormataCNPJCPF(DocumentoEmpresa()),
                             QStringLiteral("Documentos no período: %1 (modelo %2)").arg(n).arg(modelo)};
        // The two remarks appear only when there is something to report, so a complete month
        // produces a message without them.
        if (semXML > 0)
            corpo << QStringLiteral("Obs.: %1 CT-e do período estão sem o XML guardado — ver a coluna Status do "
                                    "relatório.")
                         .arg(semXML);
        if (faltantes > 0)
            corpo << QStringLiteral("Obs.: %1 número(s) do período não têm registro no sistema — ver o relatório.")
                         .arg(faltantes);
        corpo << QString() << QStringLiteral("Vai junto um relatório .csv com os documentos do período.") << QString()
              << QStringLiteral("Esse email foi gerado pelo sistema, favor não responder ou enviar algo por ele.");
        // Set beforehand as the explanation for a missing bridge. When there is a bridge, it
        // receives this same variable for its own message.
        QString retorno = QStringLiteral("A ponte fiscal não está disponível nesta estação.");
        const std::shared_ptr<IPonteCT> ponte = PonteCT();
        bool enviou = false;
        if (ponte) {
            // The company's own address goes as the copy. It is read here, as is the subject, so
            // that the work outside the window's thread does not consult Config.
            const QString copia = Config->GetEmail().trimmed();
            const QString assunto = QStringLiteral("XMLs %1 %2 - %3").arg(tipo, mes, razao);
            // O servidor de e-mail fora da thread da janela.
            EsperaForaDaJanela(QStringLiteral("Enviando os XMLs de %1 para a contabilidade...").arg(mes), [&] {
                enviou = ponte->EnviaEmail(destino, copia, assunto, &corpo, {zip}, retorno);
            });
        }
        // A failed e-mail leaves before the service is notified and before the record is written,
        // so the month can be sent again.
        if (!enviou) {
            mensagem = retorno;
            return false;
        }
        mensagem = QStringLiteral("XMLs de %1 (%2 documento(s)) enviados para %3.").arg(mes).arg(n).arg(destino);
    }
    // Reached only after the e-mail was sent or the copy was saved. A failed notice is stored in
    // avisado and does not change the result.
    const bool avisado = RegistraEnvioApi(modelo, true);
    // The destination may be a long folder path, so it is cut to 255 characters before being
    // stored.
    registro->registra(modelo, n, data, true, automatico, avisado, meio, destino.left(255));
    return true;
}

bool TCTController::EnviaContabilidade(int modelo, const QDate& inicio, const QDate& fim)
{
    const QString descricao = modelo == 57 ? QStringLiteral("CT-e (57)") : QStringLiteral("CT-e OS (67)");
    // The checks go from the configuration to the data, and each one leaves with its own message:
    // environment, whole month, accounting office, pending documents and, last, the user's
    // confirmation. Nothing is built or sent before all of them pass.
    if (!Config->GetNFAmbienteProducao()) {
        Tools->Aviso(TituloContabilidade,
                     Linhas({QStringLiteral("O sistema está em ambiente de HOMOLOGAÇÃO (teste)."), QString(),
                             QStringLiteral("XMLs de homologação não têm valor fiscal e não são enviados para a "
                                            "contabilidade."),
                             QStringLiteral("Mude para PRODUÇÃO na aba Fiscal da Configuração e tente de novo.")}));
        return false;
    }
    // Filled by ConfereMesInteiro and valid only after it returns true. The first day identifies
    // the month from here on, and the last one is used in the confirmation.
    QDate primeiro, ultimo;
    if (!ConfereMesInteiro(TituloContabilidade, inicio, fim, primeiro, ultimo)) return false;
    if (SemContabilidade()) {
        Tools->Aviso(TituloContabilidade,
                     Linhas({QStringLiteral("Não há contabilidade configurada."), QString(),
                             QStringLiteral("Escolha o escritório e confira o e-mail na aba Fiscal da Configuração.")}));
        return false;
    }
    const QString mes = primeiro.toString(QStringLiteral("MM/yyyy"));
    QStandardItemModel pendentes;
    NovoCTContabilidadeModel()->pendencias(pendentes, modelo, primeiro);
    // A single pending document blocks the manual sending.
    if (pendentes.rowCount() > 0) {
        QString lista;
        // The list stops at 15 rows to keep the message readable. With 18 pending documents it
        // shows 15 and closes with "... e mais 3.".
        for (int r = 0; r < pendentes.rowCount() && r < 15; ++r)
            lista += Quebra + QStringLiteral("   nº %1 - %2 - %3")
                                  .arg(Coluna(pendentes, r, QStringLiteral("NCT")).toInt())
                                  .arg(Coluna(pendentes, r, QStringLiteral("STATUS")))
                                  .arg(ColunaData(pendentes, r, QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy")));
        if (pendentes.rowCount() > 15) lista += Quebra + QStringLiteral("   ... e mais %1.").arg(pendentes.rowCount() - 15);
        Tools->Aviso(TituloContabilidade,
                     QStringLiteral("Existem %1 CT-e pendente(s) em %2, e o pacote não pode sair pela metade:")
                             .arg(pendentes.rowCount())
                             .arg(mes) +
                         lista + Quebra + Quebra + QStringLiteral("Transmita, exclua ou consulte cada um deles e mande depois."));
        return false;
    }
    // The lookup of the previous sending goes as a function, so the confirmation can tell the user
    // about a month that was already sent.
    if (!ConfirmaEnvioDoMes(TituloContabilidade, mes, descricao, ultimo, EmailContabilidade(), [&](QDateTime& quando) {
            return NovoNFContabilidadeModel()->ultimoEnvio(modelo, primeiro, quando);
        }))
        return false;
    QString mensagem;
    bool ok = false;
    {
        // The block ends the "Carregando" layer before the result is shown; otherwise the message
        // would open with the layer still on.
        TCarregandoPacote carregando(QStringLiteral("Enviando os XMLs para a contabilidade..."));
        ok = MontaPacote(modelo, false, mensagem, primeiro);
    }
    // A failure without a message means that the user gave up on saving the package, so no dialog
    // is shown.
    if (ok)
        Tools->Sucesso(mensagem);
    else if (!mensagem.isEmpty())
        Tools->Aviso(TituloContabilidade, mensagem);
    return ok;
}

void TCTController::VerificaContabilidade()
{
    // The order matters: Config and Tools are tested before anything that uses them. Each of these
    // conditions ends the check silently, since it runs without the user having asked for it.
    if (!Config || !Tools || SemContabilidade() || !Config->GetNFAmbienteProducao()) return;
    // The month is normalised to its first day. On 31/03/2025 addMonths gives 28/02/2025 and the
    // month becomes 01/02/2025; on 10/01/2025 it becomes 01/12/2024.
    const QDate antes = QDate::currentDate().addMonths(-1);
    const QDate mes(antes.year(), antes.month(), 1);
    QString resumo;
    bool falhou = false;
    // The two models are independent: an inactive, already sent or pending one is skipped with
    // continue and does not stop the other.
    for (const int modelo : {57, 67}) {
        if (modelo == 57 && !Config->GetNFAtiva57()) continue;
        if (modelo == 67 && !Config->GetNFAtiva67()) continue;
        QDateTime quando;
        // Only the existence of a previous sending matters here; the date received in quando is
        // not used.
        if (NovoNFContabilidadeModel()->ultimoEnvio(modelo, mes, quando)) continue;
        QStandardItemModel pendentes;
        NovoCTContabilidadeModel()->pendencias(pendentes, modelo, mes);
        // Pending documents are reported at once, in a dialog of their own, and do not enter the
        // final summary or count as a failure there.
        if (pendentes.rowCount() > 0) {
            Tools->Aviso(TituloContabilidade,
                         Linhas({QStringLiteral("Os XMLs de %1 (modelo %2) ainda NÃO foram enviados para a contabilidade:")
                                     .arg(mes.toString(QStringLiteral("MM/yyyy")))
                                     .arg(modelo),
                                 QStringLiteral("há %1 CT-e pendente(s) no período.").arg(pendentes.rowCount()), QString(),
                                 QStringLiteral("Entre em contato com o suporte.")}));
            continue;
        }
        QString mensagem;
        bool ok = false;
        try {
            // Being inside the try, the layer is already off when the handler runs, and an
            // exception in one model does not prevent the other from being tried.
            TCarregandoPacote carregando(QStringLiteral("Enviando os XMLs para a contabilidade..."));
            ok = MontaPacote(modelo, true, mensagem, mes);
        } catch (const std::exception& e) {
            mensagem = FalhaNoPacoteAutomatico(mes, modelo, e); // o mês volta na próxima abertura
        }
        // One failure is enough for the joint summary to appear as a warning, even if the other
        // model was sent. The summary keeps both messages, one per line.
        if (!ok) falhou = true;
        if (!mensagem.isEmpty()) {
            if (!resumo.isEmpty()) resumo += Quebra;
            resumo += mensagem;
        }
    }
    if (resumo.isEmpty()) return;
    if (falhou)
        Tools->Aviso(TituloContabilidade, resumo);
    else
        Tools->Sucesso(resumo);
}
