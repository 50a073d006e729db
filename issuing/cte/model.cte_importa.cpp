/*
 * Brings the XML of a CT-e or CT-e OS issued by this company back into the database, together with
 * its cancellation when that event lies in the same folder. ImportaArquivo drives it all: it
 * parses the XML once, runs the refusals, compares the parsed data with what the signature covers,
 * lets Preenche map the document to an ICT, and saves the header before GravaFilhos inserts the
 * child rows. TRetornoImportCT travels through every step and carries both the answer for the
 * caller and the working state, so key, status and cStat must be settled in it before Preenche
 * runs. The accepted cancellation waits in the Cancelamento member until the child rows are
 * written, because its event row needs the id of the header.
 */
#include "issuing/cte/model.cte_importa.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/documento/importa_proprio.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

using namespace cte;

namespace {

// Texto livre: maiúsculo, limpo e cortado.
QString T(const QString& texto, int tamanho)
{
    return Tools->LimpaTexto(texto, true, tamanho);
}

QString Doc(const QString& texto)
{
    return Tools->LimpaDoc(texto);
}

// Só os dígitos (vazio quando não há).
QString Digitos(const QString& texto)
{
    return Tools->SoNumeros(texto, true);
}

// Inscrição estadual: "ISENTO" fica como está, o resto só com os dígitos.
QString IE(const QString& texto)
{
    // Trimming and uppercasing come before the comparison, so " isento " is kept as "ISENTO",
    // while "123.456-7" goes on to Digitos and becomes "1234567".
    const QString t = texto.trimmed().toUpper();
    return t == QLatin1String("ISENTO") ? t : Digitos(t);
}

// Código do leiaute (texto do conversor) como número; o padrão quando não é número.
int Codigo(const QString& texto, int padrao)
{
    // toInt also fails on empty text, so a field that the converter renders as "" takes the
    // default. "01" gives 1 and "90" gives 90.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// Valores do grupo da reforma (double) com quatro casas.
Currency C4(double valor)
{
    return Currency::DeDouble(valor);
}

// As colunas de uma parte do CT-e (remetente, expedidor, recebedor,
// destinatário ou tomador), do jeito que o ICT as recebe.
struct TParte {
    // CMUN and CEP start at zero, so a TParte nobody filled is a valid blank party. ISUF stays
    // empty after Parte; Preenche fills it for the recipient alone.
    QString CNPJCPF, IE, XNOME, XFANT, FONE, EMAIL, XLGR, NRO, XCPL, XBAIRRO, XMUN, UF, ISUF;
    int CMUN = 0, CEP = 0;
};

// Names and address texts are cut to 60 characters by T, but the e-mail is only trimmed, which
// keeps its letter case and length. City and postal codes pass through as numbers.
TParte Parte(const QString& cnpjcpf, const QString& ie, const QString& xNome, const QString& xFant,
             const QString& fone, const QString& email, const TEnderecoBase& e)
{
    TParte p;
    p.CNPJCPF = Doc(cnpjcpf);
    p.IE = IE(ie);
    p.XNOME = T(xNome, 60);
    p.XFANT = T(xFant, 60);
    p.FONE = Digitos(fone);
    p.EMAIL = email.trimmed();
    p.XLGR = T(e.xLgr, 60);
    p.NRO = T(e.nro, 60);
    p.XCPL = T(e.xCpl, 60);
    p.XBAIRRO = T(e.xBairro, 60);
    p.CMUN = e.cMun;
    p.XMUN = T(e.xMun, 60);
    p.UF = e.UF.trimmed();
    p.CEP = e.CEP;
    return p;
}

// The prefix is pasted into the setter names, so REM_ turns the first line into SetREM_CNPJCPF;
// one list thus serves all five parties. XFANT and ISUF are not in it, and the caller sets them
// for the parties that have them. The do/while(false) makes the whole list a single statement that
// takes a semicolon.
#define BALVEX_PARTE_PARA_CT(ct, PREFIXO, p)                                                                          \
    do {                                                                                                              \
        (ct).Set##PREFIXO##CNPJCPF((p).CNPJCPF);                                                                      \
        (ct).Set##PREFIXO##IE((p).IE);                                                                                \
        (ct).Set##PREFIXO##XNOME((p).XNOME);                                                                          \
        (ct).Set##PREFIXO##FONE((p).FONE);                                                                            \
        (ct).Set##PREFIXO##EMAIL((p).EMAIL);                                                                          \
        (ct).Set##PREFIXO##XLGR((p).XLGR);                                                                            \
        (ct).Set##PREFIXO##NRO((p).NRO);                                                                              \
        (ct).Set##PREFIXO##XCPL((p).XCPL);                                                                            \
        (ct).Set##PREFIXO##XBAIRRO((p).XBAIRRO);                                                                      \
        (ct).Set##PREFIXO##CMUN((p).CMUN);                                                                            \
        (ct).Set##PREFIXO##XMUN((p).XMUN);                                                                            \
        (ct).Set##PREFIXO##UF((p).UF);                                                                                \
        (ct).Set##PREFIXO##CEP((p).CEP);                                                                              \
    } while (false)

// Grava o texto do parâmetro, ou NULL quando vazio.
void TextoOuNulo(TParametro& p, const QString& texto)
{
    if (texto.isEmpty())
        p.Clear();
    else
        p.SetString(texto);
}

// A chave do CT-e quando o texto é o evento de cancelamento dele (o evento
// processado, "procEventoCTe", ou o evento sozinho, "eventoCTe", com o tipo
// 110111); vazio para qualquer outro conteúdo. Só reconhece o arquivo: a
// conferência do evento é a do cancelamento ao lado do CT-e.
QString ChaveDoCancelamento(const QString& texto)
{
    // Reads the text as a stream and stops as soon as both values are known, so whatever comes
    // after them is not looked at.
    QXmlStreamReader r(texto);
    QString raiz, tpEvento, chave;
    // atEnd() is also true after a parse error, so broken XML ends the loop instead of spinning in
    // it; the values still empty then fail the final test.
    while (!r.atEnd() && (tpEvento.isEmpty() || chave.isEmpty())) {
        r.readNext();
        if (r.isDTD()) return {};
        if (!r.isStartElement()) continue;
        const QString nome = r.name().toString();
        // The first start element is the root. Any root other than the two event forms ends the
        // scan at once, so a large XML of another kind costs almost nothing here.
        if (raiz.isEmpty()) {
            raiz = nome;
            if (raiz != QLatin1String("procEventoCTe") && raiz != QLatin1String("eventoCTe")) return {};
        } else if (nome == QLatin1String("tpEvento") && tpEvento.isEmpty()) {
            // Only the first tpEvento and the first chCTe count, because of the isEmpty() tests.
            // name() gives the local name, so a namespace prefix makes no difference.
            tpEvento = r.readElementText().trimmed();
        } else if (nome == QLatin1String("chCTe") && chave.isEmpty()) {
            chave = r.readElementText().trimmed();
        }
    }
    static const QRegularExpression chave44(QStringLiteral("^\\d{44}$"));
    // Both conditions are needed: another event type with a good key gives empty, and so does a
    // 110111 whose key is not exactly 44 digits.
    if (tpEvento != QLatin1String("110111") || !chave44.match(chave).hasMatch()) return {};
    return chave;
}

// Between the steps of one import the object keeps only the accepted cancellation; everything else
// goes through the arguments. One instance can therefore import several files in a row, but not
// two at the same time.
class TCTImportModel final : public ICTImportModel {
public:
    TCTImportModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TCTImportModel(std::shared_ptr<IConfigEmpresa> empresa) : Config(std::move(empresa)) {}

    void LimpaRetorno(TRetornoImportCT& retorno) override { retorno = TRetornoImportCT(); }
    bool ImportaArquivo(const QString& arquivo, TRetornoImportCT& retorno) override;

private:
    void Preenche(const TCTe& cte, ICT& ct, TRetornoImportCT& retorno);
    // Os arquivos do cancelamento do CT-e ao lado do arquivo dele.
    static QStringList CancelamentosAoLado(const QString& arquivo, const QString& chave);
    void LeCancelamento(const QString& arquivo, ICT& ct, TRetornoImportCT& retorno,
                        const documento::TDocumentoConferido& conferido);
    static void AplicaCancelamento(const documento::TEventoConferido& c, ICT& ct, TRetornoImportCT& retorno);
    void GravaFilhos(TQuorDB& db, const TCTe& cte, int id, TRetornoImportCT& retorno);
    // Configurações que a classe lê (dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigEmpresa> Config;
    // O cancelamento aceito do arquivo em importação (vira a linha do evento).
    std::optional<documento::TEventoConferido> Cancelamento;
};

// Returns true only after header and child rows are stored. Each return of false leaves the reason
// in retorno.Mensagem, and the fields already read from the XML stay filled, so the caller can
// still show which document was refused. The checks that need only the parsed document come first,
// then the signature, then the database lookups; nothing is written before all of them pass.
bool TCTImportModel::ImportaArquivo(const QString& arquivo, TRetornoImportCT& retorno)
{
    LimpaRetorno(retorno);
    // The object may have imported another file before. Without the reset, a cancellation left
    // from that one would be written as an event of this CT-e.
    Cancelamento.reset();
    if (!QFileInfo::exists(arquivo)) {
        retorno.Mensagem = QStringLiteral("Arquivo não encontrado.");
        return false;
    }
    // dox owns the parsed document. The references conhecimento and cte and the raw pointer lida
    // all lead into it, so it has to live until the method ends.
    auto dox = std::make_unique<TDoxCTe>();
    QString texto;
    // A árvore do arquivo, lida uma vez: o schema, a assinatura e o leitor
    // trabalham nela (fica com o conhecimento lido, que vive com dox).
    _xmlDoc* lida = nullptr;
    // Failures of reading the disk and of parsing both end here as a message. texto is declared
    // outside because the cancellation test further down still needs it.
    try {
        // o tamanho antes de ler; os números antes da leitura completa
        texto = LerArquivoXmlDFe(arquivo);
        // os números e a forma oficial do arquivo inteiro antes de qualquer leitura dele
        TArvoreDeFora arvore;
        // The returned text is the reason for refusal, and empty means accepted. On acceptance
        // arvore holds the tree that the next steps use.
        if (const QString forma = DocumentoComum::LeNaFormaOficial(texto, TTipoArquivoDFe::CTe, arvore);
            !forma.isEmpty()) {
            retorno.Mensagem = forma;
            return false;
        }
        // When the tree holds no CT-e nothing is loaded, the collection stays empty, and the
        // Count() test below decides between a cancellation event and some other XML.
        if (DocumentoComum::TrazDocumento(arvore.get(), TTipoArquivoDFe::CTe)) {
            // The pointer and the root text are taken before release() gives the tree to dox. The
            // signature check later works on this same tree, so what is verified is what was
            // parsed.
            lida = arvore.get();
            const QString doArquivo = TextoDaRaiz(lida, texto);
            dox->Conhecimentos().CarregaDaArvore(arvore.release(), doArquivo);
        }
    } catch (const std::exception& e) {
        retorno.Mensagem = QStringLiteral("Não foi possível ler o XML: ") + TextoErro(e);
        return false;
    }
    // No CT-e was loaded. A cancellation event gets its own explanation, which depends on what the
    // system already holds for that key; any other content gets the general message.
    if (dox->Conhecimentos().Count() == 0) {
        const QString chave = ChaveDoCancelamento(texto);
        if (!chave.isEmpty()) {
            // O evento de cancelamento que o sistema grava: entra junto com o
            // XML do CT-e, quando os dois estão na mesma pasta.
            retorno.SoCancelamento = true;
            retorno.Chave = chave;
            // O CT-e já guardado: o arquivo não tem o que trazer, ou quem traz
            // o cancelamento é a consulta.
            const int guardado = NovoCTModel()->idPorChave(chave);
            // The status is looked up only when the key was found, with -1 standing in otherwise.
            // The tests below then go from the narrow case to the wide one: stored and cancelled,
            // stored with another status, not stored.
            const int situacao =
                guardado > 0 ? DocumentoComum::SituacaoDoDocumento(QStringLiteral("CTE"), guardado) : -1;
            if (situacao == scCancelado)
                retorno.Mensagem = QStringLiteral("Este arquivo é o cancelamento do CT-e de chave %1, que já está "
                                                  "CANCELADO no sistema (CT-e interno nº %2): não há o que importar.")
                                       .arg(chave)
                                       .arg(guardado);
            else if (guardado > 0)
                retorno.Mensagem = QStringLiteral("Este arquivo é o cancelamento do CT-e de chave %1, que já está no "
                                                  "sistema (CT-e interno nº %2). Use Consultar nesse CT-e: a consulta "
                                                  "traz da SEFAZ o cancelamento que ela registrou.")
                                       .arg(chave)
                                       .arg(guardado);
            else
                retorno.Mensagem = QStringLiteral("Este arquivo é o cancelamento do CT-e de chave %1, não o CT-e. Ponha "
                                                  "o XML do CT-e na mesma pasta e importe o XML do CT-e: o "
                                                  "cancelamento entra junto com ele.")
                                       .arg(chave);
            // Still false, since nothing was imported, but SoCancelamento and Chave let the caller
            // tell this case from an unreadable or foreign file.
            return false;
        }
        retorno.Mensagem = QStringLiteral("O arquivo não contém um CT-e (evento ou XML de outro tipo).");
        return false;
    }
    // From here on the first document of the collection is the one being imported. cte is a
    // reference into it, not a copy.
    Conhecimento& conhecimento = dox->Conhecimentos().Items(0);
    const TCTe& cte = conhecimento.CTe;
    const auto ferramentas = NovoDoxTools();
    retorno.Modelo = cte.ide.mod;
    retorno.Serie = cte.ide.serie;
    retorno.Numero = cte.ide.nCT;
    retorno.DataEmissao = cte.ide.dhEmi.date();
    // So far this is only what the protocol in the file says. It is compared below with the cStat
    // that the signature check returns, and a cancellation found beside the file may replace it.
    retorno.cStat = cte.procCTe.cStat;
    retorno.Chave = ferramentas->ExtraiChave(cte.infCTe.Id);

    if (retorno.Modelo != 57 && retorno.Modelo != 67) {
        retorno.Mensagem = QStringLiteral("Modelo %1 não é CT-e (57) nem CT-e OS (67).").arg(retorno.Modelo);
        return false;
    }
    // A type without a number becomes 0 and passes; only codes from 4 up are refused here.
    if (Codigo(tpCTeToStr(cte.ide.tpCTe), 0) >= 4) {
        retorno.Mensagem = QStringLiteral("Este XML é GTVe ou CT-e Simplificado — leiaute que este sistema não cadastra.");
        return false;
    }
    // An empty answer means the layout is accepted. Whether the transport is by road is passed
    // along here, and Preenche later writes MODAL as a constant 1.
    retorno.Mensagem = DocumentoComum::ConfereLeiaute(QStringLiteral("CT-e"), cte.ide.modal == TModal::mdRodoviario,
                                                      retorno.Chave, retorno.Serie, retorno.Numero);
    if (!retorno.Mensagem.isEmpty()) return false;
    const QString emitente = Doc(cte.Emit.CNPJCPF);
    // The company is identified by its CNPJ, or by its CPF when the CNPJ is blank. Both sides go
    // through Doc, so different punctuation does not make the same number look like another
    // company.
    const QString empresa = Doc(Tools->TextoVazio(Config->GetCNPJ()) ? Config->GetCPF() : Config->GetCNPJ());
    // The empty test matters on its own: with no document in the XML and none in the
    // configuration, the two empty texts would be equal and the CT-e would pass as the company's
    // own.
    if (emitente.isEmpty() || emitente != empresa) {
        retorno.Terceiro = true;
        retorno.Mensagem = QStringLiteral("Este CT-e foi emitido por outra empresa (") + cte.Emit.xNome.trimmed() +
                           QStringLiteral(") e não entra por aqui.") + QLatin1Char(' ') +
                           QStringLiteral("CT-e de terceiro que interessa ao seu documento se informa como DOCUMENTO "
                                          "ANTERIOR,") +
                           QLatin1Char(' ') + QStringLiteral("na aba própria do cadastro do CT-e.");
        return false;
    }
    // Cancelled is tested before confirmed, so a code that both functions accept would count as
    // cancelled. cStat 0 means that the XML carries no protocol, and every other code is refused
    // together with the reason given in it.
    if (TDoxCTe::CstatCancelado(retorno.cStat)) {
        retorno.Situacao = scCancelado;
    } else if (TDoxCTe::CstatConfirmado(retorno.cStat)) {
        retorno.Situacao = scAutorizado;
    } else if (retorno.cStat == 0) {
        retorno.Mensagem = QStringLiteral("XML sem protocolo de autorização (não foi transmitido ou é um rascunho).");
        return false;
    } else {
        retorno.Mensagem = QStringLiteral("Situação %1 na SEFAZ: %2. Só entra CT-e autorizado ou cancelado.")
                               .arg(retorno.cStat)
                               .arg(cte.procCTe.xMotivo.trimmed());
        return false;
    }

    // Só o documento assinado entra: uma cópia alterada não é o autorizado.
    // A situação na SEFAZ vem só da resposta ligada a ele; sem a assinatura
    // de uma autorizadora, ela é o que o arquivo diz, e o CT-e fica à espera
    // da consulta.
    const documento::TDocumentoConferido conferido =
        documento::ConfereDocumentoNaArvore(lida, documento::TTipoProprio::CTe);
    // conferido now holds key, digest, issuer and protocol as read from the verified tree. Past
    // this point it is preferred over the parsed protocol for what gets stored.
    if (!conferido.Mensagem.isEmpty()) {
        retorno.Mensagem = conferido.Mensagem;
        return false;
    }
    // Two readers saw the same tree: the parser filled retorno and the signature check filled
    // conferido. If they disagree on key or cStat, the data about to be stored is not the data
    // that was signed, so the import stops.
    if (conferido.Chave != retorno.Chave || conferido.cStat != retorno.cStat) {
        retorno.Mensagem = QStringLiteral("O documento lido do arquivo não é o que a assinatura conferiu: o arquivo não "
                                          "foi importado.");
        return false;
    }

    auto modeloCT = NovoCTModel();
    // Three outcomes follow from this lookup. No stored CT-e means a new record; a stored one in
    // the status SituacaoOutroConteudo is replaced and keeps its id; any other stored one is
    // refused below.
    const int existente = modeloCT->idPorChave(retorno.Chave);
    // O CT-e que a SEFAZ autorizou com outro conteúdo: o arquivo autorizado
    // dele toma o lugar da versão guardada, depois de conferido.
    const int substituido = existente > 0 && DocumentoComum::SituacaoDoDocumento(QStringLiteral("CTE"), existente) ==
                                                 DocumentoComum::SituacaoOutroConteudo
                                ? existente
                                : 0;
    // The replacement has its own check of digest, status and protocol against the stored record.
    // An empty text lets it go on; otherwise the stored version is not touched.
    if (substituido > 0) {
        retorno.Mensagem = DocumentoComum::ConfereVersaoAutorizada(
            QStringLiteral("CTE"), substituido, conferido.Digest, retorno.Situacao == scAutorizado, conferido.nProt,
            QStringLiteral("para o CT-e interno nº %1").arg(substituido));
        if (!retorno.Mensagem.isEmpty()) return false;
    }
    if (existente > 0 && substituido == 0) {
        retorno.Mensagem = QStringLiteral("Esta chave já está cadastrada (CT-e interno nº %1). Exclua o CT-e existente "
                                          "antes de importar de novo.")
                               .arg(existente);
        return false;
    }
    // The key may be new while model, series and number are already taken, for example by a draft
    // that has no key yet.
    const int mesmoNumero = DocumentoComum::IdPorNumero(QStringLiteral("CTE"), QStringLiteral("NCT"), retorno.Modelo,
                                                        retorno.Serie, retorno.Numero);
    // The record being replaced normally has this very number, so it must not block itself. With
    // substituido 120, finding 120 passes and finding 87 is refused.
    if (mesmoNumero > 0 && mesmoNumero != substituido) {
        retorno.Mensagem = QStringLiteral("Já existe CT-e modelo %1, série %2, número %3 neste sistema (registro nº "
                                          "%4) — apague o rascunho que está com esse número antes de importar.")
                               .arg(retorno.Modelo)
                               .arg(retorno.Serie)
                               .arg(retorno.Numero)
                               .arg(mesmoNumero);
        return false;
    }

    // Preenche copies retorno.Situacao and retorno.cStat into the record, so it must run after
    // they were decided above. The protocol fields it takes from the XML are provisional and may
    // be overwritten just below.
    std::shared_ptr<ICT> ct = NovoCT();
    Preenche(cte, *ct, retorno);
    ct->SetXML(conhecimento.XMLAtual());
    // A replaced or confirmed CT-e takes reason, protocol and date from the verified answer. In
    // the remaining case the values from the file stay, and AguardaConfirmacao then handles the
    // record as one still waiting for the query.
    if (substituido > 0) {
        // A situação vem da consulta que registrou este digest na SEFAZ; o
        // protocolo e a data, do protocolo ao lado do documento.
        ct->SetXMOTIVO(conferido.xMotivo);
        ct->SetNPROT(conferido.nProt);
        ct->SetDATA_AUTORIZACAO(conferido.Registro);
    } else if (conferido.Confirmado) {
        ct->SetXMOTIVO(conferido.xMotivo);
        ct->SetNPROT(conferido.nProt);
        ct->SetDATA_AUTORIZACAO(conferido.Registro);
        // Neighbouring files are searched only for a confirmed CT-e that is not cancelled yet. The
        // call can change retorno.Situacao to scCancelado or scTransmitindo, and the lines below
        // depend on the result.
        if (retorno.Situacao != scCancelado) LeCancelamento(arquivo, *ct, retorno, conferido);
    }
    // Must come after LeCancelamento: a CT-e whose own protocol is confirmed still ends up waiting
    // when the cancellation beside it is not.
    if (substituido == 0 && (!conferido.Confirmado || retorno.Situacao == scTransmitindo))
        DocumentoComum::AguardaConfirmacao(*ct, retorno.Situacao, retorno.cStat, conferido.xMotivo);
    // o cancelamento ao lado do que entra à espera da consulta não fica esquecido em silêncio
    if (substituido == 0 && !conferido.Confirmado)
        retorno.Aviso =
            documento::MensagemCancelamentoAguardando(CancelamentosAoLado(arquivo, retorno.Chave), QStringLiteral("o CT-e"));

    int id = 0;
    // A replacement writes over the existing header and keeps its id, while a new CT-e receives
    // its id from importa. An id of zero or less counts as failure even when importa returns true,
    // since the child rows would have no parent.
    if (substituido > 0) {
        if (!modeloCT->substituiOutroConteudo(ct, substituido)) {
            retorno.Mensagem =
                QStringLiteral("Falha ao gravar o cabeçalho do CT-e: a versão guardada ficou como estava.");
            return false;
        }
        id = substituido;
    } else if (!modeloCT->importa(ct, id) || id <= 0) {
        retorno.Mensagem = QStringLiteral("Falha ao gravar o cabeçalho do CT-e.");
        return false;
    }

    {
        // The connection lives only in this block and is shared by everything the callback writes,
        // so child rows, event and pending version go through the same db.
        TQuorDB db;
        QString erro;
        // Numa falha o cabeçalho sai de novo (os filhos e o grupo IBS/CBS vão junto).
        if (!DocumentoComum::GravaFilhosDoImportado(
                db, QStringLiteral("CTE"), id,
                [&] {
                    // The child rows go first and also fill the counters in retorno that the final
                    // message shows.
                    GravaFilhos(db, cte, id, retorno);
                    // Set only when LeCancelamento found an event that was accepted and confirmed.
                    // Its protocol goes to this row, since the header keeps the protocol of the
                    // authorization.
                    if (Cancelamento)
                        DocumentoComum::GravaCancelamentoImportado(
                            db, {QStringLiteral("CTE_EVENTOS"), QStringLiteral("ID_CTE"), id, ct->GetTPAMB(),
                                 retorno.Chave, Cancelamento->nProt, Cancelamento->cStat, Cancelamento->xMotivo,
                                 Cancelamento->Registro, Cancelamento->XML});
                    // A CT-e still waiting for confirmation also gets a version row with the
                    // signed digest and the stored XML, tied to its key and id.
                    if (retorno.Situacao == scTransmitindo)
                        GravaVersaoImportadaAConfirmar(db, retorno.Modelo, id, retorno.Chave, cte.ide.dhEmi,
                                                       conferido.Digest, ct->GetXML());
                },
                erro)) {
            // The counters were raised while the callback ran. They go back to zero so that the
            // result does not report rows that were not kept.
            retorno.QtdComponentes = retorno.QtdCargas = retorno.QtdDocumentos = retorno.QtdDocumentosAnteriores = 0;
            retorno.Mensagem = QStringLiteral("Falha ao gravar os grupos do CT-e: ") + erro;
            return false;
        }
    }

    // Sucesso and ID are set only now, with header and children stored, so a caller never sees an
    // id from a failed import.
    retorno.ID = id;
    retorno.Sucesso = true;
    retorno.Mensagem = QStringLiteral("CT-e recuperado: modelo %1, série %2, nº %3 — %4 componente(s), %5 quantidade(s) "
                                      "de carga, %6 documento(s) transportado(s) e %7 documento(s) anterior(es).")
                           .arg(retorno.Modelo)
                           .arg(retorno.Serie)
                           .arg(retorno.Numero)
                           .arg(retorno.QtdComponentes)
                           .arg(retorno.QtdCargas)
                           .arg(retorno.QtdDocumentos)
                           .arg(retorno.QtdDocumentosAnteriores);
    // The sentences from here on are independent and add up, each starting with its own space. A
    // CT-e can, for instance, be cancelled, have a copied payer and have two refused rows, and the
    // message then tells all three.
    if (substituido > 0)
        retorno.Mensagem += QStringLiteral(" O arquivo é a versão que a SEFAZ autorizou (o digest confere com o "
                                           "registrado nela) e tomou o lugar da versão guardada: o CT-e está "
                                           "AUTORIZADO, com os valores do arquivo.");
    if (retorno.Situacao == scCancelado) retorno.Mensagem += QStringLiteral(" Está CANCELADO na SEFAZ.");
    if (retorno.Situacao == scTransmitindo)
        retorno.Mensagem += QStringLiteral(" Aguardando confirmação da SEFAZ: o arquivo não traz a resposta assinada "
                                           "por ela; consulte o CT-e para confirmar a situação.");
    if (retorno.TomadorCopiado)
        retorno.Mensagem += QStringLiteral(" O tomador foi copiado da parte indicada no toma3 ") +
                            QStringLiteral("(o XML não traz o grupo do tomador) — confira no cadastro.");
    if (retorno.QtdRecusadas > 0)
        retorno.Mensagem += QStringLiteral(" %1 linha(s) de grupo não passaram na crítica do leiaute e ficaram de fora.")
                                .arg(retorno.QtdRecusadas);
    if (!retorno.Aviso.isEmpty()) retorno.Mensagem += QLatin1Char(' ') + retorno.Aviso;
    return true;
}

// Os arquivos do cancelamento que o sistema grava ao lado do XML do CT-e:
// chave + "-cte-cancelado.xml" (a exportação do evento e o pacote do
// contador) e o evento processado com o nome do Id do evento, "110111" +
// chave + sequência + "-procEventoCTe.xml" (a pasta dos eventos e a
// exportação do evento). Cada um só vale depois de conferidos a chave, o
// evento, a situação e a assinatura; o primeiro aceito faz o CT-e entrar
// cancelado. Outro conteúdo (uma cópia da autorização, outro CT-e, um evento
// recusado, uma assinatura que não confere, um arquivo estragado) fica de
// lado com o motivo no aviso, e o CT-e entra como autorizado.
QStringList TCTImportModel::CancelamentosAoLado(const QString& arquivo, const QString& chave)
{
    // The folder is that of the chosen file itself, and subfolders are not searched.
    const QDir pasta = QFileInfo(arquivo).absoluteDir();
    // The order of this list is the order of preference, since LeCancelamento stops at the first
    // usable file: the fixed name comes first, then the event files sorted by name, so a sequence
    // ending in 01 is tried before 02.
    QStringList candidatos{chave + QStringLiteral("-cte-cancelado.xml")};
    candidatos << pasta.entryList({QStringLiteral("110111") + chave + QStringLiteral("*-procEventoCTe.xml")},
                                  QDir::Files, QDir::Name);
    QStringList r;
    // The fixed name was added without looking at the disk. The isFile() test drops it when it
    // does not exist, and drops a folder that happens to have that name.
    for (const QString& nome : candidatos)
        if (const QString irmao = pasta.filePath(nome); QFileInfo(irmao).isFile()) r << irmao;
    return r;
}

// Tries the candidates in order, with three possible ends: a confirmed event cancels the CT-e, an
// accepted but unconfirmed one leaves it waiting for the query, and refused files only produce a
// notice. With no candidates at all nothing changes.
void TCTImportModel::LeCancelamento(const QString& arquivo, ICT& ct, TRetornoImportCT& retorno,
                                    const documento::TDocumentoConferido& conferido)
{
    // Describes the CT-e that the event must belong to. Key, digest and issuer come from the
    // verified document, so an event of another CT-e does not match.
    const documento::TDocumentoProprio proprio{documento::TTipoProprio::CTe, retorno.Chave, conferido.Digest,
                                               conferido.Emitente};
    QStringList recusas;
    for (const QString& irmao : CancelamentosAoLado(arquivo, retorno.Chave)) {
        const documento::TEventoConferido c =
            documento::ConfereArquivoEventoProprio(irmao, proprio, documento::TEventoProprio::Cancelamento);
        // A refused file does not end the search; its reason is kept while the next one is tried.
        // If a later file is accepted, the collected reasons are dropped, because the method
        // returns before they are used.
        if (!c.Aceito) {
            recusas << documento::MensagemArquivoRecusado(irmao, c);
            continue;
        }
        // An accepted event without a signed answer ends the search as well. Cancelamento stays
        // empty, so no event row is written.
        if (!c.Confirmado) {
            // O cancelamento que só o arquivo diz não faz o CT-e cancelado: ele
            // fica à espera da consulta, que traz a situação da SEFAZ.
            retorno.Situacao = scTransmitindo;
            retorno.Aviso = QStringLiteral("O cancelamento em \"%1\" não traz a resposta assinada da SEFAZ; o CT-e não "
                                           "entrou como cancelado.")
                                .arg(QFileInfo(irmao).fileName());
            return;
        }
        // The header and retorno are updated here, while the event itself is kept in the member,
        // because its row can be written only after the header has an id.
        AplicaCancelamento(c, ct, retorno);
        Cancelamento = c;
        retorno.ArquivoCancelamento = QFileInfo(irmao).absoluteFilePath();
        return;
    }
    // Reached only when no candidate was accepted. The status is left alone, so the CT-e goes in
    // as authorized and the notice lists each refused file with its reason.
    if (!recusas.isEmpty())
        retorno.Aviso =
            recusas.join(QLatin1Char(' ')) + QStringLiteral(" O CT-e entrou como autorizado; confira a situação dele na SEFAZ.");
}

// Overwrites status, cStat and reason that Preenche and the confirmed protocol had put in the
// record. retorno is changed along with ct, because the final message and the test for waiting
// documents read retorno and not the record.
void TCTImportModel::AplicaCancelamento(const documento::TEventoConferido& c, ICT& ct, TRetornoImportCT& retorno)
{
    ct.SetXML_CANCELADO(c.XML);
    ct.SetSITUACAO(int16_t(scCancelado));
    retorno.Situacao = scCancelado;
    // O protocolo fica o da autorização, como na estação que cancelou; o do
    // cancelamento vai na linha do evento.
    ct.SetCSTAT(c.cStat);
    // The reason has to go with the cStat above it; otherwise the record would show the
    // cancellation code beside the text of the authorization.
    ct.SetXMOTIVO(c.xMotivo);
    retorno.cStat = c.cStat;
}

// Maps the parsed document to the columns of the record without touching the database. It expects
// Chave, Situacao and cStat ready in retorno, and the one thing it reports back is TomadorCopiado.
void TCTImportModel::Preenche(const TCTe& cte, ICT& ct, TRetornoImportCT& retorno)
{
    const TIde& ide = cte.ide;
    ct.SetMODELO(int16_t(ide.mod));
    ct.SetSERIE(int16_t(ide.serie));
    ct.SetNCT(ide.nCT);
    ct.SetCHAVE(retorno.Chave);
    // The number loses leading zeros, so they are put back up to four digits: 5353 gives "5353"
    // and 353 gives "0353". Zero means the field is absent and gives an empty text rather than
    // "0000".
    ct.SetCFOP(ide.CFOP > 0 ? QString::number(ide.CFOP).rightJustified(4, QLatin1Char('0')) : QString());
    ct.SetNATOP(ide.natOp);
    ct.SetMODAL(1);
    ct.SetTPSERV(int16_t(Codigo(TipoServicoCTeToStr(ide.tpServ), 0)));
    ct.SetTPCTE(int16_t(Codigo(tpCTeToStr(ide.tpCTe), 0)));
    // The defaults matter when the XML has no usable code: emission falls back to 1 (normal) and,
    // on the next line, environment to 2 (homologação), so an unclear document is not recorded as
    // production.
    ct.SetTPEMIS(int16_t(Codigo(TipoEmissaoToStr(ide.tpEmis), 1)));
    ct.SetTPAMB(int16_t(Codigo(TipoAmbienteToStr(ide.tpAmb), 2)));
    ct.SetFORPAG(0);
    ct.SetDATA_EMISSAO(ide.dhEmi.date());
    ct.SetHORA_EMISSAO(ide.dhEmi.time());
    // Only landscape gives 2; portrait and any other print type give 1.
    ct.SetTPIMP(ide.tpImp == TDoxTipoImpressao::tiPaisagem ? 2 : 1);
    // A CT-e without the issuer's CRT takes the tax regime from the company's configuration, which
    // fits because ImportaArquivo accepts only the company's own documents.
    ct.SetCRT(int16_t(Codigo(CRTCTeToStr(cte.Emit.CRT), Config->GetRegime())));
    ct.SetINDGLOBALIZADO(ide.indGlobalizado == TIndicador::tiSim ? 1 : 0);
    ct.SetCMUNENV(ide.cMunEnv);
    ct.SetXMUNENV(T(ide.xMunEnv, 60));
    ct.SetUFENV(ide.UFEnv.trimmed());
    ct.SetCMUNINI(ide.cMunIni);
    ct.SetXMUNINI(T(ide.xMunIni, 60));
    ct.SetUFINI(ide.UFIni.trimmed());
    ct.SetCMUNFIM(ide.cMunFim);
    ct.SetXMUNFIM(T(ide.xMunFim, 60));
    ct.SetUFFIM(ide.UFFim.trimmed());
    ct.SetRETIRA(int16_t(Codigo(RetiraCTeToStr(ide.retira), 1)));
    ct.SetXDETRETIRA(T(ide.xDetRetira, 60));

    // Partes do documento.
    const TParte rem = Parte(cte.rem.CNPJCPF, cte.rem.IE, cte.rem.xNome, cte.rem.xFant, cte.rem.fone, cte.rem.email,
                             cte.rem.enderReme);
    // The trade name is passed empty for the parties other than the sender, and of the four only
    // the sender gets an XFANT column below.
    const TParte exp = Parte(cte.exped.CNPJCPF, cte.exped.IE, cte.exped.xNome, QString(), cte.exped.fone,
                             cte.exped.email, cte.exped.enderExped);
    const TParte rec = Parte(cte.receb.CNPJCPF, cte.receb.IE, cte.receb.xNome, QString(), cte.receb.fone,
                             cte.receb.email, cte.receb.enderReceb);
    TParte dest = Parte(cte.dest.CNPJCPF, cte.dest.IE, cte.dest.xNome, QString(), cte.dest.fone, cte.dest.email,
                        cte.dest.enderDest);
    // Parte does not know the SUFRAMA registration, so it is added here. It has to happen before
    // the payer is chosen, as a payer copied from the recipient takes it along.
    dest.ISUF = Digitos(cte.dest.ISUF);
    BALVEX_PARTE_PARA_CT(ct, REM_, rem);
    ct.SetREM_XFANT(rem.XFANT);
    BALVEX_PARTE_PARA_CT(ct, EXP_, exp);
    BALVEX_PARTE_PARA_CT(ct, REC_, rec);
    BALVEX_PARTE_PARA_CT(ct, DEST_, dest);
    ct.SetDEST_ISUF(dest.ISUF);

    // Tomador: o grupo do CT-e OS, o toma4 do CT-e, ou a parte que o toma3 indica.
    TParte toma;
    int indIEToma = 9;
    // In model 67 the payer has a group of its own in the document. In model 57 it is either
    // written out in toma4 or only pointed to by toma3, and the indicator of the state
    // registration then comes from ide.
    if (ide.mod == 67) {
        toma = Parte(cte.toma.CNPJCPF, cte.toma.IE, cte.toma.xNome, cte.toma.xFant, cte.toma.fone, cte.toma.email,
                     cte.toma.enderToma);
        indIEToma = Codigo(indIEDestToStr(cte.toma.indIEToma), 9);
    } else {
        indIEToma = Codigo(indIEDestToStr(ide.indIEToma), 9);
        // A name in toma4 is what shows that the group is present. Without it the payer is one of
        // the four parties read above.
        if (!ide.toma4.xNome.trimmed().isEmpty()) {
            const TToma4& t = ide.toma4;
            toma = Parte(t.CNPJCPF, t.IE, t.xNome, t.xFant, t.fone, t.email, t.enderToma);
        } else {
            // Raises the flag that makes the final message ask the user to check the payer, since
            // the XML names only its role.
            retorno.TomadorCopiado = true;
            switch (ide.toma03.toma) {
            case TpcteTomador::tmExpedidor: toma = exp; break;
            case TpcteTomador::tmRecebedor: toma = rec; break;
            case TpcteTomador::tmDestinatario: toma = dest; break;
            // Covers the sender, and also any value that the cases above do not name.
            default: toma = rem; break;
            }
        }
    }
    BALVEX_PARTE_PARA_CT(ct, TOMA_, toma);
    ct.SetTOMA_XFANT(toma.XFANT);
    // Filled only when the payer was copied from the recipient; in all other cases this text is
    // empty.
    ct.SetTOMA_ISUF(toma.ISUF);
    ct.SetINDIETOMA(int16_t(indIEToma));

    const TCompl& compl_ = cte.Compl;
    ct.SetXCARACAD(T(compl_.xCaracAd, 30));
    ct.SetXCARACSER(T(compl_.xCaracSer, 30));
    ct.SetXEMI(T(compl_.xEmi, 20));
    ct.SetORIGCALC(T(compl_.origCalc, 40));
    ct.SetDESTCALC(T(compl_.destCalc, 40));
    // The long text is trimmed and cut to 2000 characters without T, which would turn it into
    // capitals. xDescServ and infAdFisco below are treated the same way.
    ct.SetXOBS(compl_.xObs.trimmed().left(2000));

    ct.SetVTPREST(cte.vPrest.vTPrest);
    ct.SetVREC(cte.vPrest.vRec);
    const TInfCTeNorm& norm = cte.infCTeNorm;
    ct.SetVCARGA(norm.infCarga.vCarga);
    ct.SetVCARGAAVERB(norm.infCarga.vCargaAverb);
    ct.SetPROPRED(T(norm.infCarga.proPred, 60));
    ct.SetXOUTCAT(T(norm.infCarga.xOutCat, 30));
    ct.SetXDESCSERV(norm.infServico.xDescServ.trimmed().left(2000));
    ct.SetQCARGA(norm.infServico.qCarga);
    QString rntrc = norm.rodo.RNTRC.trimmed();
    // The RNTRC can stand in either of two groups of the parsed document. The normal group wins,
    // and infModal is used only when that one is blank.
    if (rntrc.isEmpty()) rntrc = cte.infModal.rodo.RNTRC.trimmed();
    ct.SetRNTRC(rntrc);
    ct.SetTAF(norm.rodoOS.TAF.trimmed());
    ct.SetNROREGESTADUAL(norm.rodoOS.NroRegEstadual.trimmed());
    ct.SetVEIC_PLACA(norm.rodoOS.veic.placa.trimmed());
    ct.SetVEIC_UF(norm.rodoOS.veic.UF.trimmed());
    ct.SetVEIC_RENAVAM(norm.rodoOS.veic.RENAVAM.trimmed());
    ct.SetTPFRETAMENTO(int16_t(norm.rodoOS.infFretamento.tpFretamento));
    ct.SetDHVIAGEM(norm.rodoOS.infFretamento.dhViagem);

    // ICMS pelo grupo presente.
    const TICMS& icms = cte.imp.ICMS;
    // Only the columns of the group present in the XML are written; the others stay as they were
    // in the new record. ICMS_CST tells later readers which set of columns to look at.
    switch (icms.SituTrib) {
    case TCSTIcms::cst00:
        ct.SetICMS_CST(0);
        ct.SetICMS_VBC(icms.ICMS00.vBC);
        ct.SetICMS_PICMS(icms.ICMS00.pICMS);
        ct.SetICMS_VICMS(icms.ICMS00.vICMS);
        break;
    case TCSTIcms::cst20:
        ct.SetICMS_CST(20);
        ct.SetICMS_PREDBC(icms.ICMS20.pRedBC);
        ct.SetICMS_VBC(icms.ICMS20.vBC);
        ct.SetICMS_PICMS(icms.ICMS20.pICMS);
        ct.SetICMS_VICMS(icms.ICMS20.vICMS);
        break;
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    // These three have no amounts to copy, only their own number: the converter's "41" is stored
    // as 41. The 90 would be used only if the text were not a number.
    case TCSTIcms::cst51: ct.SetICMS_CST(int16_t(Codigo(CSTIcmsToStr(icms.SituTrib), 90))); break;
    case TCSTIcms::cst60:
        ct.SetICMS_CST(60);
        ct.SetICMS_VBCSTRET(icms.ICMS60.vBCSTRet);
        ct.SetICMS_VICMSSTRET(icms.ICMS60.vICMSSTRet);
        ct.SetICMS_PICMSSTRET(icms.ICMS60.pICMSSTRet);
        ct.SetICMS_VCRED(icms.ICMS60.vCred);
        break;
    case TCSTIcms::cst90:
        ct.SetICMS_CST(90);
        ct.SetICMS_PREDBC(icms.ICMS90.pRedBC);
        ct.SetICMS_VBC(icms.ICMS90.vBC);
        ct.SetICMS_PICMS(icms.ICMS90.pICMS);
        ct.SetICMS_VICMS(icms.ICMS90.vICMS);
        ct.SetICMS_VCRED(icms.ICMS90.vCred);
        break;
    case TCSTIcms::cstICMSOutraUF:
        // 91 is the value this column uses for ICMS owed to another state. It keeps the case apart
        // from CST 90, whose amounts go to different columns.
        ct.SetICMS_CST(91);
        ct.SetICMS_PREDBC_OUTRAUF(icms.ICMSOutraUF.pRedBCOutraUF);
        ct.SetICMS_VBC_OUTRAUF(icms.ICMSOutraUF.vBCOutraUF);
        ct.SetICMS_PICMS_OUTRAUF(icms.ICMSOutraUF.pICMSOutraUF);
        ct.SetICMS_VICMS_OUTRAUF(icms.ICMSOutraUF.vICMSOutraUF);
        break;
    case TCSTIcms::cstICMSSN:
        // 99 marks Simples Nacional, which brings no base or rate here, only the indicator.
        ct.SetICMS_CST(99);
        ct.SetICMS_INDSN(int16_t(icms.ICMSSN.indSN));
        break;
    // An unrecognised situation is stored as 90 without any amounts.
    default: ct.SetICMS_CST(90); break;
    }
    ct.SetVTOTTRIB(cte.imp.vTotTrib);
    ct.SetINFADFISCO(cte.imp.infAdFisco.trimmed().left(2000));
    const TICMSUFFim& dif = cte.imp.ICMSUFFim;
    ct.SetDIF_VBCUFFIM(dif.vBCUFFim);
    ct.SetDIF_PFCPUFFIM(dif.pFCPUFFim);
    ct.SetDIF_PICMSUFFIM(dif.pICMSUFFim);
    ct.SetDIF_PICMSINTER(dif.pICMSInter);
    ct.SetDIF_PICMSINTERPART(dif.pICMSInterPart);
    ct.SetDIF_VFCPUFFIM(dif.vFCPUFFim);
    ct.SetDIF_VICMSUFFIM(dif.vICMSUFFim);
    ct.SetDIF_VICMSUFINI(dif.vICMSUFIni);
    const TinfTribFed& fed = cte.imp.infTribFed;
    ct.SetVPIS(fed.vPIS);
    ct.SetVCOFINS(fed.vCOFINS);
    ct.SetVIR(fed.vIR);
    ct.SetVINSS(fed.vINSS);
    ct.SetVCSLL(fed.vCSLL);

    const TIBSCBS& ibscbs = cte.imp.IBSCBS;
    // The classification code decides whether the IBS/CBS group exists. When it is blank no group
    // is created, and VTOTDFE, which is set inside this block, is not written either.
    if (!ibscbs.cClassTrib.trimmed().isEmpty()) {
        std::shared_ptr<ICTIBSCBS> g = ct.GetIBSCBS();
        // A group already attached to the record is reused, and a new one is created only when
        // there is none.
        if (!g) {
            g = NovoCTIBSCBS();
            ct.SetIBSCBS(g);
        }
        const TgIBSCBS& v = ibscbs.gIBSCBS;
        g->SetCST(int16_t(Codigo(CSTIBSCBSToStr(ibscbs.CST), 0)));
        g->SetCCLASSTRIB(ibscbs.cClassTrib.trimmed());
        g->SetVBC(C4(v.vBC));
        g->SetPIBSUF(C4(v.gIBSUF.pIBSUF));
        g->SetVIBSUF(C4(v.gIBSUF.vIBSUF));
        g->SetPIBSMUN(C4(v.gIBSMun.pIBSMun));
        g->SetVIBSMUN(C4(v.gIBSMun.vIBSMun));
        g->SetVIBS(C4(v.vIBS));
        g->SetPCBS(C4(v.gCBS.pCBS));
        g->SetVCBS(C4(v.gCBS.vCBS));
        // The single reduction column for IBS is read from the state share; the municipal share
        // contributes just its effective rate two lines below.
        g->SetPRED_IBS(C4(v.gIBSUF.gRed.pRedAliq));
        g->SetPALIQEFET_IBSUF(C4(v.gIBSUF.gRed.pAliqEfet));
        g->SetPALIQEFET_IBSMUN(C4(v.gIBSMun.gRed.pAliqEfet));
        g->SetPRED_CBS(C4(v.gCBS.gRed.pRedAliq));
        g->SetPALIQEFET_CBS(C4(v.gCBS.gRed.pAliqEfet));
        ct.SetVTOTDFE(C4(cte.imp.vTotDFe));
    }

    // The status is the one ImportaArquivo decided, not something read from the XML here. The
    // protocol fields after it come from the file and hold unless the verified answer replaces
    // them.
    ct.SetSITUACAO(int16_t(retorno.Situacao));
    ct.SetCSTAT(retorno.cStat);
    ct.SetXMOTIVO(cte.procCTe.xMotivo.trimmed());
    ct.SetNPROT(cte.procCTe.nProt.trimmed());
    ct.SetDATA_AUTORIZACAO(cte.procCTe.dhRecbto);
}

// Inserts the child rows of a header that already has its id. An item that fails the checks is
// counted in QtdRecusadas and skipped, so one bad line does not stop the import. The method does
// not confirm anything itself; it runs inside the callback given to GravaFilhosDoImportado. The
// one query object serves all the inserts, so each pass sets the SQL and every parameter again.
void TCTImportModel::GravaFilhos(TQuorDB& db, const TCTe& cte, int id, TRetornoImportCT& retorno)
{
    TQuorQuery& q = db.Query;
    const auto ferramentas = NovoDoxTools();

    // Componentes do valor da prestação.
    for (int i = 0; i < cte.vPrest.Comp.Count(); ++i) {
        const TCompCollectionItem& c = cte.vPrest.Comp.Items(i);
        const QString nome = c.xNome.trimmed();
        // A name longer than 15 characters is refused, not shortened: "FRETE PESO" goes in, while
        // a name of 16 letters only raises the refused count. Zero and negative amounts are left
        // out too.
        if (nome.isEmpty() || nome.size() > 15 || c.vComp <= Currency()) {
            ++retorno.QtdRecusadas;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP) VALUES (:ID_CTE, :XNOME, :VCOMP)"));
        q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(id);
        q.ParamByName(QStringLiteral("XNOME")).SetString(T(nome, 15));
        q.ParamByName(QStringLiteral("VCOMP")).SetCurrency(c.vComp.ArredondaCasas(2));
        q.ExecSQL();
        ++retorno.QtdComponentes;
    }

    // Quantidades da carga.
    const TInfCarga& carga = cte.infCTeNorm.infCarga;
    for (int i = 0; i < carga.infQ.Count(); ++i) {
        const TInfQCollectionItem& c = carga.infQ.Items(i);
        // Needs a measure type and a quantity above zero. The quantity is stored as read, without
        // the rounding to two places that the component amounts get.
        if (c.tpMed.trimmed().isEmpty() || c.qCarga <= Currency()) {
            ++retorno.QtdRecusadas;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (:ID_CTE, :CUNID, :TPMED, "
                                ":QCARGA)"));
        q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(id);
        q.ParamByName(QStringLiteral("CUNID")).SetInteger(int(c.cUnid));
        q.ParamByName(QStringLiteral("TPMED")).SetString(T(c.tpMed, 20));
        q.ParamByName(QStringLiteral("QCARGA")).SetCurrency(c.qCarga);
        q.ExecSQL();
        ++retorno.QtdCargas;
    }

    // NF-e transportadas.
    const TInfNFeCollection& nfes = cte.infCTeNorm.infDoc.infNFe;
    for (int i = 0; i < nfes.Count(); ++i) {
        const TInfNFeCollectionItem& n = nfes.Items(i);
        const QString chave = ferramentas->ExtraiChave(n.chave);
        const QString pin = n.PIN.trimmed();
        // The PIN is optional, but when present it follows the rule of ICTDocModel::adicionaNFe: 2
        // to 9 digits without a leading zero. "12345" passes, while "5", "0123" and "12A" do not.
        const bool pinValido = pin.isEmpty() || (pin.size() >= 2 && pin.size() <= 9 &&
                                                 std::all_of(pin.cbegin(), pin.cend(),
                                                             [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }) &&
                                                 !pin.startsWith(QLatin1Char('0')));
        // A bad PIN refuses the whole NF-e, not just the PIN. The length is tested before
        // ValidaChave, so that call only gets keys of 44 characters.
        if (chave.size() != 44 || !ferramentas->ValidaChave(chave, false) || !pinValido) {
            ++retorno.QtdRecusadas;
            continue;
        }
        q.SetSQL(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE, PIN, DPREV) VALUES (:ID_CTE, 1, :CHAVE, :PIN, "
                                ":DPREV)"));
        q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(id);
        q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
        TextoOuNulo(q.ParamByName(QStringLiteral("PIN")), pin);
        // The delivery date never causes a refusal. An invalid date, or one up to 1899 such as the
        // zero date 30/12/1899, is stored as NULL.
        if (n.dPrev.isValid() && n.dPrev.year() > 1899)
            q.ParamByName(QStringLiteral("DPREV")).SetDate(n.dPrev);
        else
            q.ParamByName(QStringLiteral("DPREV")).Clear();
        q.ExecSQL();
        ++retorno.QtdDocumentos;
    }

    // Documentos anteriores, por emitente.
    const TEmiDocAntCollection& emitentes = cte.infCTeNorm.docAnt.emiDocAnt;
    for (int i = 0; i < emitentes.Count(); ++i) {
        const TEmiDocAntCollectionItem& e = emitentes.Items(i);
        const QString doc = Doc(e.CNPJCPF);
        const QString ie = IE(e.IE);
        const QString uf = e.UF.trimmed().toUpper();
        // Worked out once per issuer and applied to each of its documents. An issuer without a
        // state registration that has two paper and one electronic document therefore adds three
        // to the refused count, not one.
        const bool emitenteValido =
            (doc.size() == 11 || doc.size() == 14) && !ie.isEmpty() && uf.size() == 2 && !e.xNome.trimmed().isEmpty();
        for (int g = 0; g < e.idDocAnt.Count(); ++g) {
            const TIdDocAntCollectionItem& grupo = e.idDocAnt.Items(g);
            // Fills the issuer columns that both kinds of insert share. It must be called after
            // SetSQL, because the parameters belong to the statement set at that moment.
            auto poeEmitente = [&] {
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(id);
                q.ParamByName(QStringLiteral("EMIT_CNPJCPF")).SetString(doc);
                q.ParamByName(QStringLiteral("EMIT_IE")).SetString(ie);
                q.ParamByName(QStringLiteral("EMIT_UF")).SetString(uf);
                q.ParamByName(QStringLiteral("EMIT_XNOME")).SetString(T(e.xNome, 60));
            };
            for (int p = 0; p < grupo.idDocAntPap.Count(); ++p) {
                const TIdDocAntPapCollectionItem& pap = grupo.idDocAntPap.Items(p);
                // Text that is not a number becomes 0, which falls outside the range 7 to 13
                // accepted below, so it needs no test of its own.
                const int tpDoc = Codigo(TipoDocumentoAnteriorCTeToStr(pap.tpDoc), 0);
                const QString serie = pap.serie.trimmed();
                const QString subser = pap.subser.trimmed();
                const QString nDoc = pap.nDoc.trimmed();
                // Series (1 to 3 characters), number (1 to 30) and a date from 1900 on are
                // required, while the subseries may be empty and has at most 2. Anything longer is
                // refused rather than cut, since a shortened number would point to another
                // document.
                if (!emitenteValido || tpDoc < 7 || tpDoc > 13 || serie.isEmpty() || serie.size() > 3 ||
                    subser.size() > 2 || nDoc.isEmpty() || nDoc.size() > 30 || !pap.dEmi.isValid() ||
                    pap.dEmi.year() < 1900) {
                    ++retorno.QtdRecusadas;
                    continue;
                }
                // TIPO 1 marks a paper document, identified by type, series, number and date; TIPO
                // 2 further down marks an electronic one, identified by its key alone.
                q.SetSQL(QStringLiteral("INSERT INTO CTE_DOC_ANT (ID_CTE, EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, "
                                        "TPDOC, SERIE, SUBSER, NDOC, DEMI) VALUES (:ID_CTE, :EMIT_CNPJCPF, :EMIT_IE, "
                                        ":EMIT_UF, :EMIT_XNOME, 1, :TPDOC, :SERIE, :SUBSER, :NDOC, :DEMI)"));
                poeEmitente();
                q.ParamByName(QStringLiteral("TPDOC")).SetInteger(tpDoc);
                q.ParamByName(QStringLiteral("SERIE")).SetString(serie);
                TextoOuNulo(q.ParamByName(QStringLiteral("SUBSER")), subser);
                q.ParamByName(QStringLiteral("NDOC")).SetString(nDoc);
                q.ParamByName(QStringLiteral("DEMI")).SetDate(pap.dEmi);
                q.ExecSQL();
                ++retorno.QtdDocumentosAnteriores;
            }
            for (int el = 0; el < grupo.idDocAntEle.Count(); ++el) {
                const TIdDocAntEleCollectionItem& ele = grupo.idDocAntEle.Items(el);
                // The key is taken from chCTe, and from chave only when chCTe is empty.
                const QString chave = ferramentas->ExtraiChave(ele.chCTe.isEmpty() ? ele.chave : ele.chCTe);
                // The issuer is required here as well, although the key identifies the document,
                // because its columns are part of the same row.
                if (!emitenteValido || chave.size() != 44 || !ferramentas->ValidaChave(chave, false)) {
                    ++retorno.QtdRecusadas;
                    continue;
                }
                q.SetSQL(QStringLiteral("INSERT INTO CTE_DOC_ANT (ID_CTE, EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, "
                                        "CHCTE) VALUES (:ID_CTE, :EMIT_CNPJCPF, :EMIT_IE, :EMIT_UF, :EMIT_XNOME, 2, "
                                        ":CHCTE)"));
                poeEmitente();
                q.ParamByName(QStringLiteral("CHCTE")).SetString(chave);
                q.ExecSQL();
                ++retorno.QtdDocumentosAnteriores;
            }
        }
    }
}

} // namespace

// TCTImportModel sits in the anonymous namespace, so other files obtain it through this function
// and see only the ICTImportModel interface. The default constructor is used, so the company data
// comes from the global Config.
std::shared_ptr<ICTImportModel> NovoCTImportModel()
{
    return std::make_shared<TCTImportModel>();
}
