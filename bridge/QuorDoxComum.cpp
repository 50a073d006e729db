/*
 * Gives the NF-e, CT-e and MDF-e code one shared set of steps around its SEFAZ calls. A status
 * query first passes a local check of state and schemas, then runs through the template in the
 * header, which turns the reply or the exception into text for the user. When the answer to an
 * event is lost, callbacks supplied by the caller query SEFAZ and record what came back, and the
 * local record decides the outcome. The XML routines keep the disk copy in step with the
 * authorized document, and a disk failure there does not undo the authorization. No state is kept
 * here between calls.
 */
#include "bridge/QuorDoxComum.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxMDFe.h"
#include "bridge/QuorDoxNF.h"
#include "issuing/documento/model.documento_comum.h"
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "platform/ArquivoPrivado.h"
#include "data/QuorConfigPapel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

TSoltaCertificadoDFe::~TSoltaCertificadoDFe()
{
    // In ConsultaStatusServico this guard is declared after the component, so it is destroyed
    // first and the pointer is still valid here. Keep that order in new callers. The catch-all is
    // needed because an exception leaving a destructor ends the program.
    if (!componente) return;
    try {
        componente->SSL().DescarregarCertificado();
    } catch (...) {
    }
}

QString AparaControles(const QString& texto)
{
    // i and f bound the half-open range that is kept. Text made up only of blanks ends with i
    // equal to f and gives an empty string. Unlike trimmed(), this also cuts control characters
    // such as U+0001, but leaves a no-break space (U+00A0) in place.
    qsizetype i = 0, f = texto.size();
    while (i < f && texto.at(i).unicode() <= 0x20) ++i;
    while (f > i && texto.at(f - 1).unicode() <= 0x20) --f;
    return texto.mid(i, f - i);
}

bool PastaDeExportacao(const QString& pasta, const QString& semPasta, QString& destino, QString& mensagem)
{
    const QString p = pasta.trimmed();
    if (p.isEmpty()) {
        mensagem = semPasta;
        return false;
    }
    // isDir() is also false for a path that names an ordinary file, so that case gets the same
    // message. destino is written only after both checks pass; on false the caller's value is
    // unchanged.
    if (!QFileInfo(p).isDir()) {
        mensagem = QStringLiteral("A pasta escolhida não existe: ") + p;
        return false;
    }
    destino = QDir::fromNativeSeparators(p);
    if (!destino.endsWith(QLatin1Char('/'))) destino += QLatin1Char('/');
    return true;
}

QString LinhaCreditoImpressoes()
{
    QString site;
    // The credit line is decoration, so a database failure must not stop a printout: the exception
    // is dropped and the text falls back to the bare name.
    try {
        TQuorDB db(SoLeitura);
        db.getConfig(QStringLiteral("SITE_FABRICANTE"), site);
    } catch (const std::exception&) {
    }
    site = site.trimmed();
    return site.isEmpty() ? QStringLiteral("Velmarde") : QStringLiteral("Velmarde - ") + site;
}

QString ImpedimentoStatusServico(const QString& pastaSchemas, const QString& subpasta)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    if (Config->GetUF().trimmed().isEmpty()) return QStringLiteral("A UF da empresa não está preenchida em Configurações.");
    // The empty string is the go-ahead that ConsultaStatusServico tests for, so every real
    // impediment must return some text.
    if (ExisteSchema(pastaSchemas)) return QString();
    return QStringList{QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em:"), pastaSchemas,
                       QStringLiteral("Copie a pasta Schemas\\%1 do Dox e confira o caminho em Configurações > "
                                      "Fiscal.")
                           .arg(subpasta)}
        .join(CRLF);
}

QString TextoStatusServico(int cStat, const QString& xMotivo, TDoxTipoAmbiente tpAmb, const QString& modelo,
                           const QString& verAplic, int tMed, const QDateTime& dhRetorno, const QString& xObs)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // Any environment other than taProducao is shown as HOMOLOGAÇÃO.
    QStringList linhas{
        QStringLiteral("cStat %1 - %2").arg(cStat).arg(xMotivo),
        QStringLiteral("Ambiente: ") +
            (tpAmb == TDoxTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO")),
        QStringLiteral("UF: ") + Config->GetUF() + QStringLiteral("   Modelo: ") + modelo,
        QStringLiteral("Versão do aplicativo: ") + verAplic,
        QStringLiteral("Tempo médio de resposta: ") + QString::number(tMed) + QStringLiteral("s")};
    if (dhRetorno.isValid())
        linhas << QStringLiteral("Previsão de retorno: ") +
                      QLocale(QLocale::Portuguese, QLocale::Brazil)
                          .toString(dhRetorno, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!xObs.trimmed().isEmpty()) linhas << QStringLiteral("Observação: ") + xObs;
    return linhas.join(CRLF);
}

QString FalhaStatusServico(const std::exception& e)
{
    return QStringLiteral("Não foi possível falar com a SEFAZ.") + CRLF + TextoErro(e);
}

QDateTime RegistroDoEventoConsultado(const QDateTime& registro, const QDateTime& dhEvento)
{
    // Order of preference matters: the current time is used only when SEFAZ gave neither date, so
    // GravaEventosConsultados has a date to store.
    if (registro.isValid()) return registro;
    return dhEvento.isValid() ? dhEvento : AgoraNaUF();
}

bool ConfirmaEventoPelaConsulta(const TDocumentoDoEvento& documento, int sequencia, const QString& inicio,
                                const std::function<TConsultaDosEventos()>& consulta,
                                const std::function<void()>& gravaEventosConsultados,
                                const std::function<bool()>& eventoGravado, QString& mensagem)
{
    const QString quebra = QStringLiteral("\r\n");
    AtualizaStatus(QStringLiteral("Consultando os eventos %1 na SEFAZ...").arg(documento.Do));
    const TConsultaDosEventos c = consulta();
    // A cStat of 0 means no reply, so there is nothing to record. An exception while recording is
    // dropped, because the result is taken from eventoGravado() below and not from this step.
    if (c.cStat > 0) {
        try {
            gravaEventosConsultados();
        } catch (const std::exception&) {
        }
    }
    // This must come after the recording step, which may have just added the event. It is asked
    // even when the query got no reply, so an event already stored still counts as confirmed.
    if (eventoGravado()) {
        mensagem = QStringList{inicio, QString(),
                               QStringLiteral("A consulta %1 confirmou: a SEFAZ registrou o evento (sequência %2), e "
                                              "ele foi gravado %3 com a resposta que a SEFAZ guardou.")
                                   .arg(documento.Do)
                                   .arg(sequencia)
                                   .arg(documento.Neste)}
                       .join(quebra);
        return true;
    }
    QStringList l{inicio, QString()};
    // Without a reply the event's fate is unknown, so the user is told to query again before
    // resending.
    if (c.cStat == 0) {
        l << QStringLiteral("A SEFAZ também não respondeu à consulta: o evento PODE ter sido registrado.")
          << QStringLiteral("Use Consultar %1 assim que a internet voltar, antes de enviar de novo.").arg(documento.No);
        if (!c.Falha.isEmpty()) l << QStringLiteral("Detalhe: ") + c.Falha;
    } else {
        l << QStringLiteral("A consulta %1 (cStat %2 - %3) não traz este evento: ele não foi registrado na SEFAZ. Dá "
                            "para enviar de novo.")
                 .arg(documento.Do)
                 .arg(c.cStat)
                 .arg(c.xMotivo);
    }
    mensagem = l.join(quebra);
    return false;
}

QString HoraDaRetomada(int segundos)
{
    // The format drops the seconds, so a minute is added to avoid showing a time before the
    // expiry. At 14:05:40 with 30 seconds left, expiry is 14:06:10; the sum is 14:07:10 and
    // "14:07" is shown. A negative count is treated as 0.
    const QDateTime quando = QDateTime::currentDateTime().addSecs(std::max(segundos, 0) + 60);
    return quando.toString(QStringLiteral("HH:mm"));
}

void GravaArquivoAutorizado(TDoxDFe& componente, const QString& chave, const QString& sufixo,
                            const QString& processado)
{
    if (processado.trimmed().isEmpty()) return;
    const QString arquivo = ProcuraArquivoXML(chave, sufixo);
    if (arquivo.isEmpty()) return;
    QString falha;
    try {
        // A false return and an exception both end up as text in falha, so the log and the warning
        // below handle them alike.
        if (!componente.SalvarArquivo(arquivo, processado, QString(), true, true))
            falha = QStringLiteral("a gravação não terminou");
    } catch (const std::exception& e) {
        falha = TextoErro(e);
    }
    if (falha.isEmpty()) return;
    // A autorização fica (o banco guarda o documento autorizado), mas o
    // arquivo da pasta continua com o assinado sem o protocolo: vai para o
    // log e para quem está na frente do programa.
    RegistraErrosLog(QStringLiteral("GravaArquivoAutorizado"), arquivo + QStringLiteral(": ") + falha);
    // Without Tools the failure goes only to the log. The advice to use Consultar works because
    // AtualizaArquivoDaConsulta comes back through this same function.
    if (Tools)
        Tools->Aviso(QStringLiteral("Arquivo do documento autorizado"),
                     QStringList{QStringLiteral("O documento foi AUTORIZADO e está guardado no banco, mas o arquivo "
                                                "dele na pasta dos XML não pôde ser gravado:"),
                                 arquivo, falha, QString(),
                                 QStringLiteral("Confira o espaço livre e a permissão de escrita da pasta. A impressão "
                                                "e a exportação leem o documento do banco, e o Consultar no documento "
                                                "grava o arquivo de novo.")}
                         .join(CRLF));
}

void AtualizaArquivoDaConsulta(TDoxDFe& componente, const QString& chave, const QString& sufixo,
                               const QString& processado, bool semArquivo)
{
    if (!semArquivo) {
        GravaArquivoAutorizado(componente, chave, sufixo, processado);
        return;
    }
    const QString arquivo = ProcuraArquivoXML(chave, sufixo);
    if (arquivo.isEmpty()) return;
    // Nada fica com o nome do documento autorizado sem ser ele; o nosso, que
    // foi enviado, é guardado e não apagado.
    QString destino = arquivo + QStringLiteral(".nao-autorizado");
    // Looks for a free name, since QFile::rename does not overwrite an existing file. With
    // ".nao-autorizado" taken it tries ".nao-autorizado-2", then "-3", and so on, so earlier
    // copies are kept.
    for (int n = 2; QFileInfo::exists(destino); ++n)
        destino = arquivo + QStringLiteral(".nao-autorizado-%1").arg(n);
    QFile::rename(arquivo, destino);
}

bool RegravaCopiaQueFalta(TDoxDFe& componente, const QString& achado, const QString& calculado, const QString& xml)
{
    const QString arquivo = achado.isEmpty() ? calculado : achado;
    // false does not always mean failure: it also covers having no name or no text to write, and a
    // copy that is already there.
    if (arquivo.isEmpty() || xml.trimmed().isEmpty()) return false;
    const QFileInfo info(arquivo);
    // Only a missing or zero-byte file is rewritten. One with content is left alone, even if it
    // differs from xml.
    if (info.exists() && info.size() > 0) return false;
    try {
        return componente.SalvarArquivo(arquivo, xml, QString(), true, true);
    } catch (const std::exception&) {
        return false;
    }
}

QStringList MotivoSemChaveParaConsultar(const QString& chaveGravada, const QString& doc)
{
    QString digitos = chaveGravada;
    digitos.remove(QRegularExpression(QStringLiteral("\\D")));
    // The check digit is not calculated here: the caller must already have found the key unusable.
    // 44 digits are therefore reported as a wrong check digit, while any other length, such as 43,
    // is reported as no key at all.
    if (digitos.size() == 44)
        return {QStringLiteral("A chave gravada %1 (%2) não é uma chave de acesso válida: o dígito verificador (o "
                               "último) não confere com os outros 43.")
                    .arg(doc, digitos),
                QStringLiteral("A SEFAZ não tem documento com uma chave assim; confira o XML de onde o documento "
                               "veio e importe o arquivo certo.")};
    return {QStringLiteral("Não há chave de acesso gravada %1 para consultar na SEFAZ.").arg(doc),
            QStringLiteral("Sem chave, e sem XML nem data de emissão para refazê-la, não há o que perguntar.")};
}

QString MensagemSemImpressaoOutroConteudo(const QString& doc, const QString& autorizado, const QString& acao)
{
    // Only the last line of AvisoOutroConteudo is reused, as the closing advice, so that list must
    // never be empty and its order matters here.
    return QStringLiteral("%1 foi %2 na SEFAZ com OUTRO CONTEÚDO: o XML daqui não é o que a SEFAZ autorizou e não "
                          "é %3.\r\n")
               .arg(doc, autorizado, acao) +
           DocumentoComum::AvisoOutroConteudo(doc, QString(), QString()).last();
}
