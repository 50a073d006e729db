#include "fiscal/nfe/DoxNFe.h"

namespace {
const QString NAME_SPACE_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}

TDoxNFe::TDoxNFe()
    : TDoxDFe(TAdiarCriacao{})
{
    Criar();
}

TDoxNFe::~TDoxNFe() = default;

std::unique_ptr<TConfiguracoes> TDoxNFe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesNFe>(this);
}

QString TDoxNFe::GetNomeModeloDFe() const
{
    return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TDoxNFe::GetNameSpaceURI() const
{
    return NAME_SPACE_NFE;
}

QString TDoxNFe::NomeServicoToNomeSchema(const QString& servico) const
{
    bool ok = false;
    const TLayOut layOut = ServicoToLayOut(ok, servico);
    if (!ok) return QString();
    const TSchemaNFe schema = LayOutToSchema(layOut);
    if (schema == TSchemaNFe::schErro) return QString();
    return SchemaNFeToStr(schema);
}

void TDoxNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    const QStringList& sCC, const QStringList& Anexos, QIODevice* StreamNFe, const QString& NomeArq,
    const QStringList& sReplyTo, const QStringList& sBCC)
{
    SetStatus(TStatusDoxNFe::stNFeEmail);
    try {
        TDoxDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(TStatusDoxNFe::stIdle);
        throw;
    }
    SetStatus(TStatusDoxNFe::stIdle);
}

void TDoxNFe::SetStatus(TStatusDoxNFe valor)
{
    if (valor == m_Status) return;
    m_Status = valor;
    if (OnStatusChange) OnStatusChange();
}

QString TDoxNFe::UFDaSecao() const
{
    switch (Configuracoes().Geral().FormaEmissao()) {
    case TDoxTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TDoxTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return Configuracoes().WebServices().UF();
    }
}

void TDoxNFe::LerServicoDeParams(TLayOut layOut, double& versao, QString& url, QString& servico,
    QString& soapAction)
{
    versao = VersaoDFToDbl(Configuracoes().Geral().VersaoDF());
    url.clear();
    servico.clear();
    soapAction.clear();
    LerServicoIni(GetNomeModeloDFe(), UFDaSecao(), Configuracoes().WebServices().Ambiente(), LayOutToServico(layOut),
        versao, url, servico, soapAction);
}

QString TDoxNFe::LerVersaoDeParams(TLayOut layOut)
{
    const double versao = TDoxDFe::LerVersaoDeParams(GetNomeModeloDFe(), Configuracoes().WebServices().UF(),
        Configuracoes().WebServices().Ambiente(), LayOutToServico(layOut),
        VersaoDFToDbl(Configuracoes().Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}
