// Distribuição de DF-e: pedido ao ambiente nacional e nome, pasta e gravação
// de cada documento entregue.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnDistDFeInt.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"

using namespace ApoioWSNFe;

namespace {




} // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TDoxNFe* AOwner)
    : TNFeWebService(AOwner)
{
    // Naming the class makes plain which Clear runs, since a constructor never dispatches to a
    // class derived from this one.
    TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear()
{
    // The base reset goes first so that the status, layout and element names assigned below are
    // the ones that remain.
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stDistDFeInt;
    FPLayout = TLayOut::LayDistDFeInt;
    SufixoEnvio = QStringLiteral("con-dist-dfe");
    SufixoResposta = QStringLiteral("dist-dfe");
    ElementoDados = QStringLiteral("nfeDistDFeInteresse");
    ElementoCabecalho.clear();
    ListaArqs.clear();
    // TratarResposta and GerarMsgLog dereference this pointer without a null test, so a reset must
    // leave a fresh object here. References taken to the previous result die at this point.
    FRetDistDFeInt = std::make_unique<TRetDistDFeInt>(FPDoxNFe, QStringLiteral("NFe"));
}

void TDistribuicaoDFe::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    double versao = VersaoDFToDbl(FPConfiguracoesNFe->Geral().VersaoDF());
    // The section is fixed to AN whatever the state of the key; only the model prefix is derived
    // from chNFe.
    FPDoxNFe->LerServicoIni(ModeloDFToPrefixo(ModeloPelaChave(chNFe)), QStringLiteral("AN"),
        FPConfiguracoesNFe->WebServices().Ambiente(), LayOutToServico(FPLayout), versao, URL, Servico, SoapAction);
    // Formatted after the lookup, so a version adjusted there is the one sent. Two decimals are
    // forced: 4 becomes 4.00.
    VersaoServico = QString::number(versao, 'f', 2);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    // Servico must be set before SoapAction, which extends it. Both are assigned unconditionally,
    // replacing whatever they held.
    Servico = GerarUrlWsdl() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt dist(VersaoServico, NAME_SPACE, QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"),
        QStringLiteral("chNFe"), true);
    dist.tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
    dist.cUFAutor = cUFAutor;
    dist.CNPJCPF = CNPJCPF;
    dist.ultNSU = ultNSU.trimmed();
    dist.NSU = NSU.trimmed();
    dist.chDFe = chNFe.trimmed();
    DadosMsg = dist.GerarXML();
}

bool TDistribuicaoDFe::TratarResposta()
{
    RespostaServico =
        SeparaDadosArray({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")}, RespostaSoap);
    VerificarResposta();

    TRetDistDFeInt& ret = *FRetDistDFeInt;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();

    TArquivosConfNFe& arq = FPConfiguracoesNFe->Arquivos();
    for (TdocZipCollectionItem& item : ret.docZip) {
        // Emptied for each document, otherwise one without a usable key would inherit the name of
        // the document before it.
        NomeArq.clear();
        if (item.XML.isEmpty()) continue;

        switch (item.schema) {
        case TSchemaDFe::schresNFe:
            // The key comes from the reply and becomes part of a file path, so NomeSeguro has to
            // accept it first. When refused, NomeArq stays empty and the document is neither
            // listed nor saved.
            if (NomeSeguro(item.resDFe.chDFe, 44)) NomeArq = item.resDFe.chDFe + QStringLiteral("-resNFe.xml");
            break;
        case TSchemaDFe::schresEvento: {
            const QString chave = RetirarPrefixoChave(item.resEvento.chDFe);
            // The name joins event type, key and sequence, the last padded to two digits: sequence
            // 3 gives 03, while 12 stays 12.
            if (NomeSeguro(chave, 44))
                NomeArq = SomenteLetrasDigitos(TipoEventoToStr(item.resEvento.tpEvento) + chave
                              + QStringLiteral("%1").arg(item.resEvento.nSeqEvento, 2, 10, QLatin1Char('0')))
                    + QStringLiteral("-resEventoNFe.xml");
            break;
        }
        case TSchemaDFe::schprocNFe:
            if (NomeSeguro(item.resDFe.chDFe, 44)) NomeArq = item.resDFe.chDFe + QStringLiteral("-nfe.xml");
            break;
        case TSchemaDFe::schprocEventoNFe: {
            const QString id = RetirarPrefixoChave(item.procEvento.Id);
            if (NomeSeguro(id, 52)) NomeArq = id + QStringLiteral("-procEventoNFe.xml");
            break;
        }
        default: break;
        }

        QDateTime data = QDateTime::currentDateTime();
        // With the emission date option on, the first valid date among summary, event summary and
        // full event picks the folder; otherwise the current date does.
        if (arq.EmissaoPathNFe()) {
            data = item.resDFe.dhEmi;
            if (!data.isValid()) data = item.resEvento.dhEvento;
            if (!data.isValid()) data = item.procEvento.dhEvento;
        }
        QString pasta;
        switch (item.schema) {
        case TSchemaDFe::schresEvento:
            pasta = arq.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
                item.resDFe.IE, data.date());
            break;
        case TSchemaDFe::schprocEventoNFe:
            pasta = arq.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJCPF,
                item.resDFe.IE, data.date());
            break;
        case TSchemaDFe::schresNFe:
        case TSchemaDFe::schprocNFe:
            pasta = arq.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data.date());
            break;
        default: break;
        }

        if (NomeArq.isEmpty()) {
            item.NomeArq.clear();
            continue;
        }
        const QString completo = pasta + QLatin1Char('/') + NomeArq;
        // The path is recorded before the saving options are looked at, so an entry in ListaArqs
        // does not prove that the file exists on disk.
        ListaArqs << completo;
        item.NomeArq = completo;

        if (arq.Salvar()) {
            const bool evento =
                item.schema == TSchemaDFe::schresEvento || item.schema == TSchemaDFe::schprocEventoNFe;
            // Event documents need SalvarEvento as well as Salvar; the other documents need Salvar
            // alone.
            if ((evento && arq.SalvarEvento()) || !evento) FPDoxNFe->SalvarArquivo(completo, item.XML, pasta, true);
        }
    }
    NomeArq.clear();
    Mensagem = ret.xMotivo;
    // Just 137 and 138 count as success. The documents were already processed above, whatever the
    // status.
    return ret.cStat == 137 || ret.cStat == 138;
}

QString TDistribuicaoDFe::GerarMsgLog()
{
    return TextoLogDistribuicao(*FRetDistDFeInt);
}

QString TDistribuicaoDFe::GerarMsgErro(const std::exception&)
{
    return TextoServicoInoperante(QStringLiteral("WebService Distribuição de DFe:"));
}
