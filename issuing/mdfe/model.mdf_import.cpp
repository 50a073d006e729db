/*
 * Takes one MDF-e XML file from disk into the database as an already issued manifest. The file
 * passes through a chain of refusals (reading, model and layout, issuer, SEFAZ status, signature,
 * duplicates), and the header and child groups are written only after them. The reader, the
 * signature check and the stored text work from one parsed tree, owned by the component once it is
 * loaded. The result structure travels through the steps and carries status, counters and
 * messages; the row limits of the groups depend on those counters. A cancellation file beside the
 * XML can change the status before the header is saved.
 */
#include "issuing/mdfe/model.mdf_import.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.Conversao.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "issuing/documento/importa_proprio.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/mdfe/model.mdf.h"
#include "platform/DocumentosBR.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <optional>

namespace {

using namespace mdfe;

// Valores já gravados de um grupo, sem diferença de maiúsculas.
class TJaGravados {
public:
    // Both sides are turned to upper case, so a stored "sp" is found when "SP" is asked for.
    bool Tem(const QString& valor) const { return m_valores.contains(valor.toUpper()); }
    void Poe(const QString& valor) { m_valores.insert(valor.toUpper()); }
    void Limpa() { m_valores.clear(); }

private:
    QSet<QString> m_valores;
};

// Surrounding spaces are accepted: " 58 " gives 58. Empty text, letters or a number too large for
// int give padrao, so callers choose a fallback that suits them or one that a later test refuses.
int InteiroOu(const QString& texto, int padrao)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : padrao;
}

QString LimpaTexto(const QString& texto, int tamanho)
{
    return Tools->LimpaTexto(texto.trimmed(), true, tamanho);
}

// A chave tirada do Id do XML: só dígitos entram (o Id vira nome de arquivo
// do cancelamento ao lado do XML).
QString ChaveDoId(const QString& id)
{
    // An Id with anything but digits left after the prefix is removed becomes an empty key, so no
    // path separator can reach a file name. The length is not checked here; ChaveValida does that.
    const QString chave = RetirarPrefixoChave(Tools->LimpaDoc(id));
    return chave.isEmpty() || TemSoDigitos(chave) ? chave : QString();
}

bool ChaveValida(const QString& chave)
{
    // The length is tested first, so the key check only runs on text of exactly 44 characters.
    return chave.size() == 44 && ChaveAcessoValida(chave);
}

QString TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    // Empty text is bound as NULL instead of an empty string, which keeps "not informed" as a
    // single state in the optional columns. The value comes back unchanged.
    if (valor.isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
    return valor;
}

// The object keeps state between steps: LeCancelamento leaves the accepted event in Cancelamento
// and importaArquivo turns it into a row once the manifest has an ID. One instance therefore
// handles one file at a time, though it can be used for several files in sequence.
class TMDFImportModel final : public IMDFImportModel {
public:
    TMDFImportModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TMDFImportModel(std::shared_ptr<IConfigEmpresa> empresa) : Config(std::move(empresa)) {}

    // Replacing the whole structure returns the counters to their defaults. The Grava methods
    // compare those same counters with the group limits, so leftovers from an earlier file would
    // make them refuse good rows.
    void limpaRetorno(TRetornoImportMDF& retorno) override { retorno = TRetornoImportMDF{}; }
    bool importaArquivo(const QString& arquivo, TRetornoImportMDF& retorno) override;

private:
    // Monta o registro do cabeçalho a partir do documento lido.
    std::shared_ptr<IMDF> MontaCabecalho(const TMDFe& doc, const QString& xml, TRetornoImportMDF& retorno);
    // Cancelamento ao lado do arquivo: o manifesto entra cancelado.
    void LeCancelamento(const QString& arquivo, IMDF& mdf, TRetornoImportMDF& retorno,
                        const documento::TDocumentoConferido& conferido);
    // Os grupos filhos, na transação de db (quem chama confirma).
    void GravaGrupos(TQuorDB& db, int id, int tpEmit, const TMDFe& doc, TRetornoImportMDF& r);
    void GravaCarregamentos(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r);
    void GravaPercursos(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r);
    void GravaCondutores(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r);
    void GravaReboques(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r);
    void GravaDescargas(TQuorDB& db, int id, int tpEmit, const TMDFe& doc, TRetornoImportMDF& r);
    void GravaSeguros(TQuorDB& db, int id, int tpEmit, const TMDFe& doc, TRetornoImportMDF& r);
    // Configurações que a classe lê (dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigEmpresa> Config;
    // O cancelamento aceito do arquivo em importação (vira a linha do evento).
    std::optional<documento::TEventoConferido> Cancelamento;
};

// Each return of false leaves the reason in Mensagem. The tests that need only the file come
// before those that query the database, and nothing is written until all of them have passed.
bool TMDFImportModel::importaArquivo(const QString& arquivo, TRetornoImportMDF& retorno)
{
    limpaRetorno(retorno);
    // An event kept from the previous file would otherwise be written as a cancellation row of
    // this manifest.
    Cancelamento.reset();
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
        retorno.Mensagem = QStringLiteral("Arquivo não encontrado.");
        return false;
    }

    // manifesto, doc and lida, used down to the end of the method, all point into this object, so
    // it has to stay alive until the groups are written.
    auto componente = std::make_unique<TDoxMDFe>();
    QString texto;
    // A árvore do arquivo, lida uma vez: o schema, a assinatura e o leitor
    // trabalham nela (fica com o manifesto lido, que vive com o componente).
    _xmlDoc* lida = nullptr;
    // Only the reading is inside this try: a file that cannot be read or parsed becomes a message
    // for the user instead of an exception.
    try {
        // o tamanho antes de ler; os números antes da leitura completa
        texto = LerArquivoXmlDFe(arquivo);
        // os números e a forma oficial do arquivo inteiro antes de qualquer leitura dele
        TArvoreDeFora arvore;
        // The call fills arvore and returns the reason for a refusal; empty text means that the
        // file was accepted.
        if (const QString forma = DocumentoComum::LeNaFormaOficial(texto, TTipoArquivoDFe::MDFe, arvore);
            !forma.isEmpty()) {
            retorno.Mensagem = forma;
            return false;
        }
        // When the tree holds no MDF-e nothing is loaded, and the test of Count() below gives the
        // answer for an event or another kind of XML.
        if (DocumentoComum::TrazDocumento(arvore.get(), TTipoArquivoDFe::MDFe)) {
            // The raw pointer is copied before release() empties arvore. From then on the
            // component owns the tree, and lida is only a view of it for the signature check
            // further down.
            lida = arvore.get();
            const QString doArquivo = TextoDaRaiz(lida, texto);
            componente->Manifestos().CarregaDaArvore(arvore.release(), doArquivo);
        }
    } catch (const std::exception& e) {
        retorno.Mensagem = QStringLiteral("Não foi possível ler o XML: ") + QString::fromUtf8(e.what());
        return false;
    }
    if (componente->Manifestos().Count() == 0) {
        retorno.Mensagem = QStringLiteral("O arquivo não contém um MDF-e (evento ou XML de outro tipo).");
        return false;
    }
    // Only the first manifest of the file is imported.
    const TManifesto& manifesto = componente->Manifestos().Items(0);
    const TMDFe& doc = manifesto.MDFe;

    // Filled before the tests below, so a refused file still returns its series, number and key to
    // the caller. A model that is not a number becomes 0 and is refused just after.
    retorno.Modelo = InteiroOu(doc.ide.mod, 0);
    retorno.Serie = doc.ide.serie;
    retorno.Numero = doc.ide.nMDF;
    retorno.CStat = doc.procMDFe.cStat;
    retorno.Chave = ChaveDoId(doc.infMDFe.Id);
    retorno.DataEmissao = doc.ide.dhEmi.date();

    if (retorno.Modelo != 58) {
        retorno.Mensagem = QStringLiteral("Modelo %1 não é MDF-e (58).").arg(retorno.Modelo);
        return false;
    }
    // Empty text means approval. The modal goes in as a yes or no because only the road modal is
    // handled here; MontaCabecalho relies on this when it writes MODAL as 1.
    retorno.Mensagem =
        DocumentoComum::ConfereLeiaute(QStringLiteral("MDF-e"), doc.ide.modal == TModalMDFe::moRodoviario,
                                       retorno.Chave, retorno.Serie, retorno.Numero);
    if (!retorno.Mensagem.isEmpty()) return false;

    // Emitente: o documento do XML contra o CNPJ (ou, sem ele, o CPF) da empresa.
    const QString docXML = Tools->LimpaDoc(doc.Emit.CNPJCPF);
    const QString cnpj = Config->GetCNPJ();
    const QString docEmpresa = Tools->LimpaDoc(Tools->TextoVazio(cnpj) ? Config->GetCPF() : cnpj);
    // The test for an empty document is needed because an XML without issuer and a company without
    // CNPJ and CPF would compare as equal, and the manifest would pass as the company's own.
    retorno.Terceiro = docXML.isEmpty() || docXML != docEmpresa;
    if (retorno.Terceiro) {
        retorno.Mensagem = QStringList{QStringLiteral("Este MDF-e foi emitido por outra empresa (") +
                                           doc.Emit.xNome.trimmed() + QStringLiteral(") e não entra por aqui."),
                                       QStringLiteral("O manifesto é sempre do transportador que o emitiu — o de "
                                                      "terceiro não tem onde"),
                                       QStringLiteral("ser cadastrado neste sistema.")}
                               .join(QLatin1Char(' '));
        return false;
    }

    // After this chain the status is either cancelled or authorised. Code 0, which means no
    // protocol, has its own branch so that a draft gets a clearer message than "Situação 0".
    // LeCancelamento may still change the status later.
    if (TDoxMDFe::CstatCancelado(retorno.CStat)) retorno.Situacao = smCancelado;
    else if (TDoxMDFe::CstatConfirmada(retorno.CStat)) retorno.Situacao = smAutorizado;
    else if (retorno.CStat == 0) {
        retorno.Mensagem =
            QStringLiteral("XML sem protocolo de autorização (não foi transmitido ou é um rascunho).");
        return false;
    } else {
        retorno.Mensagem = QStringLiteral("Situação %1 na SEFAZ: %2. Só entra MDF-e autorizado ou cancelado.")
                               .arg(retorno.CStat)
                               .arg(doc.procMDFe.xMotivo.trimmed());
        return false;
    }

    // Só o documento assinado entra: uma cópia alterada não é o autorizado.
    // A situação na SEFAZ vem só da resposta ligada a ele; sem a assinatura
    // de uma autorizadora, ela é o que o arquivo diz, e o MDF-e fica à espera
    // da consulta.
    const documento::TDocumentoConferido conferido =
        documento::ConfereDocumentoNaArvore(lida, documento::TTipoProprio::MDFe);
    if (!conferido.Mensagem.isEmpty()) {
        retorno.Mensagem = conferido.Mensagem;
        return false;
    }
    // The fields to be stored come from the reader, while the signature was checked by other code
    // on the same tree. Requiring the same key and status in both ties the stored data to the
    // document that was signed.
    if (conferido.Chave != retorno.Chave || conferido.cStat != retorno.CStat) {
        retorno.Mensagem = QStringLiteral("O documento lido do arquivo não é o que a assinatura conferiu: o arquivo não "
                                          "foi importado.");
        return false;
    }

    TQuorDB db;
    // Three outcomes follow. With no record for the key, existente is 0 and the manifest is new.
    // With record 12 in the "other content" status, substituido is 12 and that record is updated.
    // With record 12 in another status, substituido stays 0 and the import is refused below.
    const int existente = NovoMDFModel()->idPorChave(retorno.Chave);
    // O MDF-e que a SEFAZ autorizou com outro conteúdo: o arquivo autorizado
    // dele toma o lugar da versão guardada, depois de conferido.
    const int substituido = existente > 0 && DocumentoComum::SituacaoDoDocumento(QStringLiteral("MDFE"), existente) ==
                                                 DocumentoComum::SituacaoOutroConteudo
                                ? existente
                                : 0;
    // The replacement must match what is known of the authorised version, so the digest, status
    // and protocol of the file are checked against the record. Empty text lets it go on.
    if (substituido > 0) {
        retorno.Mensagem = DocumentoComum::ConfereVersaoAutorizada(
            QStringLiteral("MDFE"), substituido, conferido.Digest, retorno.Situacao == smAutorizado, conferido.nProt,
            QStringLiteral("para o MDF-e interno nº %1").arg(substituido));
        if (!retorno.Mensagem.isEmpty()) return false;
    }
    if (existente > 0 && substituido == 0) {
        retorno.Mensagem = QStringLiteral("Esta chave já está cadastrada (MDF-e interno nº %1). Exclua o MDF-e "
                                          "existente antes de importar de novo.")
                               .arg(existente);
        return false;
    }
    // The same series and number may exist under another key, typically in a draft. The record
    // being replaced does not count against itself: with substituido 12, finding 12 passes and
    // finding 15 is refused.
    const int mesmoNumero =
        DocumentoComum::IdPorNumero(QStringLiteral("MDFE"), QStringLiteral("NMDF"), 58, retorno.Serie, retorno.Numero);
    if (mesmoNumero > 0 && mesmoNumero != substituido) {
        retorno.Mensagem = QStringLiteral("Já existe MDF-e série %1, número %2 neste sistema (registro nº %3) — "
                                          "apague o rascunho que está com esse número antes de importar.")
                               .arg(retorno.Serie)
                               .arg(retorno.Numero)
                               .arg(mesmoNumero);
        return false;
    }

    // Must come after the status and key are settled, because the header copies both from retorno.
    // The blocks below still change mdf, and it is saved only after them.
    std::shared_ptr<IMDF> mdf = MontaCabecalho(doc, manifesto.XMLTexto(), retorno);
    if (substituido > 0) {
        // A situação vem da consulta que registrou este digest na SEFAZ; o
        // protocolo e a data, do protocolo ao lado do documento.
        mdf->SetXMOTIVO(conferido.xMotivo);
        mdf->SetNPROT(conferido.nProt);
        mdf->SetDATA_AUTORIZACAO(conferido.Registro);
    } else if (conferido.Confirmado) {
        // These values replace the ones MontaCabecalho took from the plain reading of the file
        // with those of the checked answer.
        mdf->SetXMOTIVO(conferido.xMotivo);
        mdf->SetNPROT(conferido.nProt);
        mdf->SetDATA_AUTORIZACAO(conferido.Registro);
        // The neighbouring file is only looked for when the MDF-e is not already cancelled by its
        // own protocol. This call may set the status to smTransmitindo, which is why the next
        // condition tests it even for a confirmed document.
        if (retorno.Situacao != smCancelado) LeCancelamento(arquivo, *mdf, retorno, conferido);
    }
    if (substituido == 0 && (!conferido.Confirmado || retorno.Situacao == smTransmitindo))
        DocumentoComum::AguardaConfirmacao(*mdf, retorno.Situacao, retorno.CStat, conferido.xMotivo);
    // o cancelamento ao lado do que entra à espera da consulta não fica esquecido em silêncio
    if (substituido == 0 && !conferido.Confirmado) {
        // Same file name that LeCancelamento looks for. That method runs only for confirmed
        // documents and this block only for unconfirmed ones, so neither overwrites the warning of
        // the other.
        const QString cancelamento =
            QFileInfo(arquivo).absoluteDir().filePath(retorno.Chave + QStringLiteral("-mdfe-cancelado.xml"));
        if (QFileInfo(cancelamento).isFile())
            retorno.Aviso = documento::MensagemCancelamentoAguardando({cancelamento}, QStringLiteral("o MDF-e"));
    }

    int id = 0;
    if (substituido > 0) {
        // The replaced record keeps its ID, so whatever refers to the internal number goes on
        // pointing to this MDF-e.
        if (!NovoMDFModel()->substituiOutroConteudo(mdf, substituido)) {
            retorno.Mensagem =
                QStringLiteral("Falha ao gravar o cabeçalho do MDF-e: a versão guardada ficou como estava.");
            return false;
        }
        id = substituido;
    } else if (!NovoMDFModel()->importa(mdf, id) || id <= 0) {
        retorno.Mensagem = QStringLiteral("Falha ao gravar o cabeçalho do MDF-e.");
        return false;
    }

    // Nada de manifesto pela metade: numa falha o cabeçalho sai junto.
    QString erro;
    // The header is already stored at this point and its ID is what the child rows refer to. The
    // cancellation event and the version awaiting confirmation are written in the same callback as
    // the groups, so they share the outcome of the groups.
    if (!DocumentoComum::GravaFilhosDoImportado(
            db, QStringLiteral("MDFE"), id,
            [&] {
                // The issuer type is taken from the header, not from the XML, so the groups are
                // judged by the same value that was stored, fallback included.
                GravaGrupos(db, id, mdf->GetTPEMIT(), doc, retorno);
                // Filled only when LeCancelamento accepted a confirmed event. A manifest already
                // cancelled in its own protocol does not go through there and gets no event row
                // here.
                if (Cancelamento)
                    DocumentoComum::GravaCancelamentoImportado(
                        db, {QStringLiteral("MDFE_EVENTOS"), QStringLiteral("ID_MDFE"), id, mdf->GetTPAMB(),
                             retorno.Chave, Cancelamento->nProt, Cancelamento->cStat, Cancelamento->xMotivo,
                             Cancelamento->Registro, Cancelamento->XML});
                // While the status awaits SEFAZ, the digest and the XML are kept together with the
                // key as the version still to be confirmed.
                if (retorno.Situacao == smTransmitindo)
                    GravaVersaoImportadaAConfirmar(db, 58, id, retorno.Chave, doc.ide.dhEmi, conferido.Digest,
                                                   mdf->GetXML());
            },
            erro)) {
        // The counters rose as rows were inserted; after a failure they would announce rows that
        // were not kept.
        retorno.Carregamentos = retorno.Percursos = retorno.Condutores = retorno.Reboques = 0;
        retorno.Descargas = retorno.Chaves = retorno.Seguros = retorno.Averbacoes = 0;
        retorno.Mensagem = QStringLiteral("Falha ao gravar os grupos do MDF-e: ") + erro;
        return false;
    }

    // ID and Sucesso are set only here, after header and groups have both been written.
    retorno.ID = id;
    retorno.Sucesso = true;
    // Each arg() replaces the lowest marker still present, so the calls must follow the numbering.
    // %10 is read as marker ten, not as %1 followed by a zero.
    retorno.Mensagem = QStringLiteral("MDF-e recuperado: série %1, nº %2 — %3 carregamento(s), %4 UF(s) de percurso, "
                                      "%5 condutor(es), %6 reboque(s), %7 descarga(s) com %8 chave(s) e %9 seguro(s) "
                                      "com %10 averbação(ões).")
                           .arg(retorno.Serie)
                           .arg(retorno.Numero)
                           .arg(retorno.Carregamentos)
                           .arg(retorno.Percursos)
                           .arg(retorno.Condutores)
                           .arg(retorno.Reboques)
                           .arg(retorno.Descargas)
                           .arg(retorno.Chaves)
                           .arg(retorno.Seguros)
                           .arg(retorno.Averbacoes);
    if (substituido > 0)
        retorno.Mensagem += QStringLiteral(" O arquivo é a versão que a SEFAZ autorizou (o digest confere com o "
                                           "registrado nela) e tomou o lugar da versão guardada: o MDF-e está "
                                           "AUTORIZADO, com os dados do arquivo.");
    if (retorno.Situacao == smCancelado) retorno.Mensagem += QStringLiteral(" Está CANCELADO na SEFAZ.");
    if (retorno.Situacao == smTransmitindo)
        retorno.Mensagem += QStringLiteral(" Aguardando confirmação da SEFAZ: o arquivo não traz a resposta assinada "
                                           "por ela; consulte o MDF-e para confirmar a situação.");
    // Rows refused in a group do not stop the import; this count is how the user learns that the
    // stored groups hold less than the XML.
    if (retorno.Rejeitados > 0)
        retorno.Mensagem += QStringLiteral(" %1 linha(s) de grupo não passaram na crítica do leiaute e ficaram de fora.")
                                .arg(retorno.Rejeitados);
    if (!retorno.Aviso.isEmpty()) retorno.Mensagem += QLatin1Char(' ') + retorno.Aviso;
    return true;
}

// Builds the record in memory and saves nothing. Texts are trimmed, documents and plates cleaned
// and UFs put in upper case, so that the stored values have one form. It may also raise
// Rejeitados, because of the CIOTs that do not fit.
std::shared_ptr<IMDF> TMDFImportModel::MontaCabecalho(const TMDFe& doc, const QString& xml,
                                                      TRetornoImportMDF& retorno)
{
    std::shared_ptr<IMDF> m = NovoMDF();
    const TIde& ide = doc.ide;
    const Trodo& rodo = doc.rodo;
    const TveicTracao& v = rodo.veicTracao;
    // Constant because importaArquivo has already refused any other model; the modal below is
    // fixed for the same reason.
    m->SetMODELO(58);
    m->SetSERIE(int16_t(ide.serie));
    m->SetNMDF(ide.nMDF);
    m->SetCHAVE(retorno.Chave);
    // The enum goes through its text code to reach the number of the layout: "1" is stored as 1.
    // If the text is not a number, the fallback is 2 here and for the environment, and 1 for the
    // emission type.
    m->SetTPEMIT(int16_t(InteiroOu(TpEmitenteToStr(ide.tpEmit), 2)));
    m->SetMODAL(1);
    m->SetTPAMB(int16_t(InteiroOu(TipoAmbienteToStr(ide.tpAmb), 2)));
    m->SetTPEMIS(int16_t(InteiroOu(TipoEmissaoToStr(ide.tpEmis), 1)));
    m->SetDATA_EMISSAO(ide.dhEmi.date());
    m->SetHORA_EMISSAO(ide.dhEmi.time());
    m->SetDHINIVIAGEM(ide.dhIniViagem);
    m->SetUFINI(ide.UFIni.trimmed().toUpper());
    m->SetUFFIM(ide.UFFim.trimmed().toUpper());
    // The RNTRC of the infANTT group has priority; the one directly under rodo is used only when
    // the first has no digits.
    QString rntrc = Tools->SoNumeros(rodo.infANTT.RNTRC, true);
    if (rntrc.isEmpty()) rntrc = Tools->SoNumeros(rodo.RNTRC, true);
    m->SetRNTRC(rntrc);
    // The header has room for a single CIOT. With three in the XML, the first is stored and the
    // other two are added to Rejeitados.
    if (rodo.infANTT.infCIOT.Count() > 0) {
        m->SetCIOT(Tools->SoNumeros(rodo.infANTT.infCIOT.Items(0).CIOT, true));
        m->SetCIOT_CNPJCPF(Tools->LimpaDoc(rodo.infANTT.infCIOT.Items(0).CNPJCPF));
        retorno.Rejeitados += rodo.infANTT.infCIOT.Count() - 1;
    }
    m->SetVEIC_CINT(v.cInt.trimmed());
    m->SetVEIC_PLACA(Tools->LimpaPlaca(v.placa));
    m->SetVEIC_RENAVAM(Tools->SoNumeros(v.RENAVAM, true));
    m->SetVEIC_TARA(v.tara);
    m->SetVEIC_CAP_KG(v.capKG);
    m->SetVEIC_CAP_M3(int16_t(v.capM3));
    m->SetVEIC_TPROD(int16_t(v.tpRod));
    m->SetVEIC_TPCAR(int16_t(v.tpCar));
    m->SetVEIC_UF(v.UF.trimmed().toUpper());
    m->SetCUNID(int16_t(doc.tot.cUnid));
    m->SetQCARGA(doc.tot.qCarga);
    m->SetVCARGA(doc.tot.vCarga);
    // Longer notes are cut, not refused: 2000 characters here and 5000 in the next field. The XML
    // stored below is not cut.
    m->SetINFADFISCO(doc.infAdic.infAdFisco.trimmed().left(2000));
    m->SetINFCPL(doc.infAdic.infCpl.trimmed().left(5000));
    m->SetSITUACAO(int16_t(retorno.Situacao));
    // The protocol data here is what the file says; importaArquivo may replace it after checking
    // the signed answer.
    m->SetCSTAT(doc.procMDFe.cStat);
    m->SetXMOTIVO(doc.procMDFe.xMotivo.trimmed());
    m->SetNPROT(doc.procMDFe.nProt.trimmed());
    m->SetDATA_AUTORIZACAO(doc.procMDFe.dhRecbto);
    m->SetXML(xml);
    return m;
}

// O arquivo de cancelamento ao lado só vale depois de conferidos a chave, o
// evento, a situação e a assinatura; outro conteúdo (uma cópia da
// autorização, o cancelamento de outro manifesto, um evento recusado, uma
// assinatura que não confere) fica de lado com o motivo no aviso, e o
// manifesto entra como autorizado.
void TMDFImportModel::LeCancelamento(const QString& arquivo, IMDF& mdf, TRetornoImportMDF& retorno,
                                     const documento::TDocumentoConferido& conferido)
{
    const QString nome = QFileInfo(arquivo).absoluteDir().filePath(retorno.Chave + QStringLiteral("-mdfe-cancelado.xml"));
    // Having no cancellation file is the normal case: the method leaves without a warning and the
    // manifest stays authorised.
    if (!QFileInfo(nome).isFile()) return;
    // The event is checked against the key, digest and issuer of this very document, so a genuine
    // cancellation of another manifest does not match.
    const documento::TDocumentoProprio proprio{documento::TTipoProprio::MDFe, retorno.Chave, conferido.Digest,
                                               conferido.Emitente};
    const documento::TEventoConferido c =
        documento::ConfereArquivoEventoProprio(nome, proprio, documento::TEventoProprio::Cancelamento);
    // Refusal changes only the warning; mdf, the status and Cancelamento stay as they were.
    if (!c.Aceito) {
        retorno.Aviso = documento::MensagemArquivoRecusado(nome, c) +
                        QStringLiteral(" O MDF-e entrou como autorizado; confira a situação dele na SEFAZ.");
        return;
    }
    // Only retorno changes here. mdf keeps the authorisation data, and importaArquivo, on seeing
    // smTransmitindo, puts the record on hold and stores the version to be confirmed.
    if (!c.Confirmado) {
        // O cancelamento que só o arquivo diz não faz o MDF-e cancelado: ele
        // fica à espera da consulta, que traz a situação da SEFAZ.
        retorno.Situacao = smTransmitindo;
        retorno.Aviso = QStringLiteral("O cancelamento em \"%1\" não traz a resposta assinada da SEFAZ; o MDF-e não "
                                       "entrou como cancelado.")
                            .arg(QFileInfo(nome).fileName());
        return;
    }
    // mdf is what goes to the database and retorno is what guides the rest of the import and the
    // final message, so both must receive the cancelled status.
    mdf.SetXML_CANCELADO(c.XML);
    mdf.SetSITUACAO(smCancelado);
    retorno.Situacao = smCancelado;
    // O protocolo fica o da autorização, como na estação que cancelou; o do
    // cancelamento vai na linha do evento.
    mdf.SetCSTAT(c.cStat);
    mdf.SetXMOTIVO(c.xMotivo);
    retorno.CStat = c.cStat;
    // The event row needs the ID of the manifest, which does not exist yet, so the event is kept
    // until the groups are written.
    Cancelamento = c;
}

// All groups use the query of the same db and none of them commits. Only unloading places and
// insurance depend on the issuer type.
void TMDFImportModel::GravaGrupos(TQuorDB& db, int id, int tpEmit, const TMDFe& doc, TRetornoImportMDF& r)
{
    GravaCarregamentos(db, id, doc, r);
    GravaPercursos(db, id, doc, r);
    GravaCondutores(db, id, doc, r);
    GravaReboques(db, id, doc, r);
    GravaDescargas(db, id, tpEmit, doc, r);
    GravaSeguros(db, id, tpEmit, doc, r);
}

// Rows that break a rule are counted in Rejeitados and skipped, and the loop goes on. The other
// groups work the same way.
void TMDFImportModel::GravaCarregamentos(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r)
{
    TJaGravados gravados;
    TQuorQuery& q = db.Query;
    for (int i = 0; i < doc.ide.infMunCarrega.Count(); ++i) {
        const auto& c = doc.ide.infMunCarrega.Items(i);
        const QString codigo = QString::number(c.cMunCarrega);
        // The municipality code must have seven digits: 3550308 passes and 355030 does not. The
        // limit of 50 counts rows already stored, so refused ones do not use up places, and of two
        // equal codes the first stays.
        if (c.cMunCarrega < 1000000 || c.cMunCarrega > 9999999 || c.xMunCarrega.trimmed().size() < 2 ||
            r.Carregamentos >= 50 || gravados.Tem(codigo)) {
            ++r.Rejeitados;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA)\n"
                                "VALUES (:ID_MDFE, :CMUNCARREGA, :XMUNCARREGA)"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(id);
        q.ParamByName(QStringLiteral("CMUNCARREGA")).SetInteger(c.cMunCarrega);
        q.ParamByName(QStringLiteral("XMUNCARREGA")).SetString(LimpaTexto(c.xMunCarrega, 60));
        q.ExecSQL();
        // Recorded only after the insert, so a refused row does not block a later valid one with
        // the same code.
        gravados.Poe(codigo);
        ++r.Carregamentos;
    }
}

// The order of the route is the order of the IDs, so the UFs must be inserted in the sequence of
// the XML; sorting or grouping them here would change the route.
void TMDFImportModel::GravaPercursos(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r)
{
    TJaGravados gravados;
    TQuorQuery& q = db.Query;
    for (int i = 0; i < doc.ide.infPercurso.Count(); ++i) {
        // Cleaned before the tests, so size and repetition are judged on the value that will be
        // stored.
        const QString uf = LimpaTexto(doc.ide.infPercurso.Items(i).UFPer, 2);
        if (uf.size() != 2 || r.Percursos >= 25 || gravados.Tem(uf)) {
            ++r.Rejeitados;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER)\n"
                                "VALUES (:ID_MDFE, :UFPER)"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(id);
        q.ParamByName(QStringLiteral("UFPER")).SetString(uf);
        q.ExecSQL();
        gravados.Poe(uf);
        ++r.Percursos;
    }
}

void TMDFImportModel::GravaCondutores(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r)
{
    TJaGravados gravados;
    TQuorQuery& q = db.Query;
    const auto& condutores = doc.rodo.veicTracao.condutor;
    for (int i = 0; i < condutores.Count(); ++i) {
        const auto& c = condutores.Items(i);
        const QString cpf = Tools->LimpaDoc(c.CPF);
        // The test for 11 digits is needed beside the validation, which also accepts a CNPJ: a
        // valid one with 14 digits would otherwise enter as the CPF of a driver. Up to 10 drivers
        // are stored, one per CPF.
        if (c.xNome.trimmed().size() < 2 || cpf.size() != 11 || !ValidaCNPJCPF(cpf, false) ||
            r.Condutores >= 10 || gravados.Tem(cpf)) {
            ++r.Rejeitados;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF)\n"
                                "VALUES (:ID_MDFE, :XNOME, :CPF)"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(id);
        q.ParamByName(QStringLiteral("XNOME")).SetString(LimpaTexto(c.xNome, 60));
        q.ParamByName(QStringLiteral("CPF")).SetString(cpf);
        q.ExecSQL();
        gravados.Poe(cpf);
        ++r.Condutores;
    }
}

void TMDFImportModel::GravaReboques(TQuorDB& db, int id, const TMDFe& doc, TRetornoImportMDF& r)
{
    TJaGravados gravados;
    TQuorQuery& q = db.Query;
    const auto& reboques = doc.rodo.veicReboque;
    for (int i = 0; i < reboques.Count(); ++i) {
        const auto& b = reboques.Items(i);
        const QString placa = Tools->LimpaPlaca(b.placa);
        const QString cint = b.cInt.trimmed();
        const QString renavam = Tools->SoNumeros(b.RENAVAM, true);
        const QString uf = LimpaTexto(b.UF, 2);
        const int tpCar = int(b.tpCar);
        // Tara and capacity in kg go from 1 to 999999, so 0 is refused, while volume may be 0.
        // RENAVAM and UF may be missing, but when present they must have the right size: a RENAVAM
        // of 8 digits refuses the whole trailer. At most three trailers enter, with no repeated
        // plate.
        const bool aceito = placa.size() == 7 && b.tara >= 1 && b.tara <= 999999 && b.capKG >= 1 &&
                            b.capKG <= 999999 && b.capM3 >= 0 && b.capM3 <= 999 && tpCar < 6 &&
                            cint.size() <= 10 && (renavam.isEmpty() || (renavam.size() >= 9 && renavam.size() <= 11)) &&
                            (uf.isEmpty() || uf.size() == 2) && r.Reboques < 3 && !gravados.Tem(placa);
        if (!aceito) {
            ++r.Rejeitados;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO MDFE_REBOQUE\n"
                                "  (ID_MDFE, CINT, PLACA, RENAVAM, TARA, CAP_KG, CAP_M3, TPCAR, UF)\n"
                                "VALUES\n"
                                "  (:ID_MDFE, :CINT, :PLACA, :RENAVAM, :TARA, :CAP_KG, :CAP_M3, :TPCAR, :UF)"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(id);
        TextoOuNulo(q, QStringLiteral("CINT"), cint.isEmpty() ? QString() : LimpaTexto(cint, 10));
        q.ParamByName(QStringLiteral("PLACA")).SetString(placa);
        TextoOuNulo(q, QStringLiteral("RENAVAM"), renavam);
        q.ParamByName(QStringLiteral("TARA")).SetInteger(b.tara);
        q.ParamByName(QStringLiteral("CAP_KG")).SetInteger(b.capKG);
        // Zero passes the range test above as "not informed" and is stored as NULL, the same
        // convention the manual entry of trailers follows.
        if (b.capM3 == 0) q.ParamByName(QStringLiteral("CAP_M3")).Clear();
        else q.ParamByName(QStringLiteral("CAP_M3")).SetInteger(b.capM3);
        q.ParamByName(QStringLiteral("TPCAR")).SetInteger(tpCar);
        TextoOuNulo(q, QStringLiteral("UF"), uf);
        q.ExecSQL();
        gravados.Poe(placa);
        ++r.Reboques;
    }
}

// Works on two levels: the city is inserted first, because its new ID is the parent of the
// document keys, and then its keys are offered one by one. A city whose keys are all refused still
// stays in the manifest.
void TMDFImportModel::GravaDescargas(TQuorDB& db, int id, int tpEmit, const TMDFe& doc, TRetornoImportMDF& r)
{
    TJaGravados municipios;
    TJaGravados chaves; // do manifesto inteiro
    TQuorQuery& q = db.Query;
    const auto& descargas = doc.infDoc.infMunDescarga;
    for (int i = 0; i < descargas.Count(); ++i) {
        const auto& d = descargas.Items(i);
        // Documentos em papel e manifestos transportados não têm tabela aqui.
        r.Rejeitados += d.infCT.Count() + d.infNF.Count() + d.infMDFeTransp.Count();
        const QString codigo = QString::number(d.cMunDescarga);
        if (d.cMunDescarga < 1000000 || d.cMunDescarga > 9999999 || d.xMunDescarga.trimmed().size() < 2 ||
            r.Descargas >= 1000 || municipios.Tem(codigo)) {
            // A refused city takes its documents with it. One with 3 CT-e, 2 NF-e and 1 paper note
            // adds 1 in the sum above and 3 + 2 + 1 = 6 here, 7 in all.
            r.Rejeitados += d.infCTe.Count() + d.infNFe.Count() + 1;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA)\n"
                                "VALUES (:ID_MDFE, :CMUNDESCARGA, :XMUNDESCARGA)\n"
                                "RETURNING ID"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(id);
        q.ParamByName(QStringLiteral("CMUNDESCARGA")).SetInteger(d.cMunDescarga);
        q.ParamByName(QStringLiteral("XMUNDESCARGA")).SetString(LimpaTexto(d.xMunDescarga, 60));
        // RETURNING yields a row, so the insert runs with Open instead of ExecSQL. The ID is
        // copied before Close because the same query is reused at once for the keys.
        q.Open();
        const int idDescarga = q.Fields(0).AsInteger();
        q.Close();
        municipios.Poe(codigo);
        ++r.Descargas;

        // The limit of 20000 keys applies to each city, so it needs a counter of its own; r.Chaves
        // adds up the whole manifest.
        int daCidade = 0;
        auto ofereceChave = [&](const QString& texto) {
            const QString chave = ChaveDoId(texto);
            // In the access key the model comes after UF (2), year and month (4) and CNPJ (14),
            // that is, after 20 digits: a CT-e key has "57" there. A key of another size gives 0
            // and is refused.
            const int modelo = chave.size() == 44 ? chave.mid(20, 2).toInt() : 0;
            // Issuer type 1 carries CT-e (57), and types 2 and 3 carry NF-e (55). A valid NF-e key
            // in a manifest of type 1 is therefore refused.
            const bool modeloCerto = (tpEmit == 1 && modelo == 57) || ((tpEmit == 2 || tpEmit == 3) && modelo == 55);
            if (!ChaveValida(chave) || (modelo != 55 && modelo != 57) || !modeloCerto || daCidade >= 20000 ||
                chaves.Tem(chave)) {
                ++r.Rejeitados;
                return;
            }
            q.SetSQL(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE)\n"
                                    "VALUES (:ID_DESCARGA, :MODELO, :CHAVE)"));
            q.ParamByName(QStringLiteral("ID_DESCARGA")).SetInteger(idDescarga);
            q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
            q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
            q.ExecSQL();
            chaves.Poe(chave);
            ++daCidade;
            ++r.Chaves;
        };
        // Both lists go through the same test, and the stored model comes from the key itself, not
        // from the list that held it.
        for (int k = 0; k < d.infCTe.Count(); ++k) ofereceChave(d.infCTe.Items(k).chCTe);
        for (int k = 0; k < d.infNFe.Count(); ++k) ofereceChave(d.infNFe.Items(k).chNFe);
    }
}

// Each policy is judged as a whole before its insert, and its endorsements follow with the new ID.
// The conditions only ever turn aceito off, so one broken rule is enough to refuse it.
void TMDFImportModel::GravaSeguros(TQuorDB& db, int id, int tpEmit, const TMDFe& doc, TRetornoImportMDF& r)
{
    TJaGravados apolices;
    TQuorQuery& q = db.Query;
    for (int i = 0; i < doc.seg.Count(); ++i) {
        const auto& s = doc.seg.Items(i);
        const int responsavel = InteiroOu(RspSegMDFeToStr(s.respSeg), 0);
        QString docResp = Tools->LimpaDoc(s.CNPJCPF);
        const QString cnpjSeg = Tools->LimpaDoc(s.CNPJ);
        QString xSeg = s.xSeg.trimmed();
        if (!xSeg.isEmpty()) xSeg = LimpaTexto(xSeg, 30);
        QString nApol = s.nApol.trimmed();
        if (!nApol.isEmpty()) nApol = LimpaTexto(nApol, 20);

        // A code that is not a number became 0 above and falls here. For responsible party 2 a
        // valid CPF or CNPJ is required; for 1 the document is discarded, so the column becomes
        // NULL even if the XML brought one.
        bool aceito = responsavel == 1 || responsavel == 2;
        if (responsavel == 2)
            aceito = aceito && (docResp.size() == 11 || docResp.size() == 14) && ValidaCNPJCPF(docResp, false);
        else docResp.clear();
        if (!cnpjSeg.isEmpty()) aceito = aceito && cnpjSeg.size() == 14 && ValidaCNPJCPF(cnpjSeg, false);
        // Issuer types 1 and 3 must give name and CNPJ of the insurer. For the others both may be
        // missing, but the next line refuses one without the other.
        if (tpEmit == 1 || tpEmit == 3) aceito = aceito && !xSeg.isEmpty() && !cnpjSeg.isEmpty();
        aceito = aceito && xSeg.isEmpty() == cnpjSeg.isEmpty();
        aceito = aceito && r.Seguros < 990;
        // Policies without a number are not compared with each other, so several of them can
        // enter.
        aceito = aceito && (nApol.isEmpty() || !apolices.Tem(nApol));
        if (!aceito) {
            // The endorsements of a refused policy have no parent row, so they are lost with it: a
            // policy with 4 of them adds 5.
            r.Rejeitados += s.aver.Count() + 1;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO MDFE_SEGURO\n"
                                "  (ID_MDFE, XSEG, CNPJ_SEGURADORA, NAPOL, RESPSEG, CNPJCPF_RESP)\n"
                                "VALUES\n"
                                "  (:ID_MDFE, :XSEG, :CNPJ_SEGURADORA, :NAPOL, :RESPSEG, :CNPJCPF_RESP)\n"
                                "RETURNING ID"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(id);
        TextoOuNulo(q, QStringLiteral("XSEG"), xSeg);
        TextoOuNulo(q, QStringLiteral("CNPJ_SEGURADORA"), cnpjSeg);
        TextoOuNulo(q, QStringLiteral("NAPOL"), nApol);
        q.ParamByName(QStringLiteral("RESPSEG")).SetInteger(responsavel);
        TextoOuNulo(q, QStringLiteral("CNPJCPF_RESP"), docResp);
        q.Open();
        const int idSeguro = q.Fields(0).AsInteger();
        q.Close();
        if (!nApol.isEmpty()) apolices.Poe(nApol);
        ++r.Seguros;

        // Created anew for each policy, so the same number can appear under two policies but not
        // twice under one. The limit of 990 below, however, uses r.Averbacoes, which counts the
        // whole manifest.
        TJaGravados averbacoes; // por apólice
        for (int k = 0; k < s.aver.Count(); ++k) {
            const QString nAver = LimpaTexto(s.aver.Items(k).nAver, 40);
            if (nAver.isEmpty() || r.Averbacoes >= 990 || averbacoes.Tem(nAver)) {
                ++r.Rejeitados;
                continue;
            }
            q.SetSQL(QStringLiteral("INSERT INTO MDFE_SEGURO_AVERB (ID_MDFE_SEGURO, NAVER)\n"
                                    "VALUES (:ID_MDFE_SEGURO, :NAVER)"));
            q.ParamByName(QStringLiteral("ID_MDFE_SEGURO")).SetInteger(idSeguro);
            q.ParamByName(QStringLiteral("NAVER")).SetString(nAver);
            q.ExecSQL();
            averbacoes.Poe(nAver);
            ++r.Averbacoes;
        }
    }
}

} // namespace

std::shared_ptr<IMDFImportModel> NovoMDFImportModel()
{
    // A new object on each call, so the cancellation state is not shared between callers. Without
    // an explicit configuration, the company data comes from the global Config.
    return std::make_shared<TMDFImportModel>();
}
