#include "bridge/QuorDoxConfigura.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/engine/DoxDFePKCS11.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/nfe/DoxNFe.h"
#include "platform/Cifra.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <array>
#include <optional>
#include <utility>

namespace {

std::function<void(const QString&)>& MostraStatus()
{
    static std::function<void(const QString&)> mostra;
    return mostra;
}

std::function<void(int)>& Espera()
{
    static std::function<void(int)> espera;
    return espera;
}

std::function<void(TDoxDFe&)>& Preparo()
{
    static std::function<void(TDoxDFe&)> preparo;
    return preparo;
}

QString ComBarra(const QString& pasta)
{
    if (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'))) return pasta;
    return pasta + QLatin1Char('/');
}

// O pacote de schemas de um tipo de documento: a subpasta em "Schemas"
// (a que o programa leva) e o schema principal, que diz que a pasta é dele.
struct TPacoteSchemas {
    QString Tipo;     // "NFe", "CTe", "MDFe"
    QString Pacote;   // a pasta do pacote dentro da do tipo
    QString Marca;    // o schema do documento
};

// A pasta de schemas do tipo a partir da configurada, que pode apontar para a
// raiz "Schemas", para a pasta de um tipo ou para o pacote de qualquer tipo
// (o Config.ini antigo tinha um valor só para todos):
// 1. a configurada, quando tem o schema do tipo;
// 2. o pacote do tipo na configurada, no pai ou no avô dela;
// 3. o pacote do tipo nos "Schemas" do programa;
// 4. sem nenhum deles, a regra antiga (a configurada com ".xsd", senão a
//    subpasta do tipo), para a mensagem de que falta o schema citar a pasta.
QString PastaSchemasDoTipo(const QString& pasta, const TPacoteSchemas& pacote)
{
    const QString raiz = PastaSchemas(pasta);
    auto temMarca = [&pacote](const QString& p) { return QFileInfo(p + pacote.Marca).isFile(); };
    if (temMarca(raiz)) return raiz;
    QDir acima(raiz);
    for (int nivel = 0; nivel < 3; ++nivel) {
        const QString base = ComBarra(acima.absolutePath());
        for (const QString& sub : {pacote.Tipo + QLatin1Char('/') + pacote.Pacote + QLatin1Char('/'),
                                   pacote.Tipo + QLatin1Char('/')}) {
            if (temMarca(base + sub)) return base + sub;
        }
        if (!acima.cdUp()) break;
    }
    const QString doPrograma = ComBarra(PastaPrograma()) + QStringLiteral("Schemas/") + pacote.Tipo +
                               QLatin1Char('/') + pacote.Pacote + QLatin1Char('/');
    if (temMarca(doPrograma)) return doPrograma;
    if (ExisteSchema(raiz)) return raiz;
    const QString p = raiz + pacote.Tipo;
    if (QFileInfo(p).isDir()) return ComBarra(p);
    return raiz;
}

const TPacoteSchemas PacoteNFe{QStringLiteral("NFe"), QStringLiteral("PL_010b_V1.30"), QStringLiteral("nfe_v4.00.xsd")};
const TPacoteSchemas PacoteCTe{QStringLiteral("CTe"), QStringLiteral("PL_CTe_400"), QStringLiteral("cte_v4.00.xsd")};
const TPacoteSchemas PacoteMDFe{QStringLiteral("MDFe"), QStringLiteral("PL_MDFe_300"),
                                QStringLiteral("mdfe_v3.00.xsd")};

const QString CampoCSRTProducao = QStringLiteral("NF_CSRT_PRODUCAO");
const QString CampoCSRTHomologacao = QStringLiteral("NF_CSRT_HOMOLOGACAO");

// Os 27 caracteres da Windows-1252 entre 128 e 159 (0 onde a página não tem).
constexpr std::array<char16_t, 32> CP1252Altos{
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
    0x0178};

bool UTF8Valido(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = d.decode(bytes);
    (void)s;
    return !d.hasError();
}

} // namespace

void PreparaRepositorioCertificados()
{
    // Configurações que a função lê (certificado digital); encobre o Config global.
    const TConfigPapeis<IConfigCertificado> Config;
    RegistrarRepositorioPKCS11();
    if (Config) TDFePKCS11::SetCaminhoModulo(Config->GetNFModuloPKCS11());
}

void ConfiguraDFe(TDoxDFe& componente, int tipoCertificado, const QString& arquivoPFX, const QString& senha,
                  const QString& numeroSerie)
{
    TConfiguracoes& c = componente.Configuracoes();
    c.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Certificados().SetSenha(senha);
    if (tipoCertificado != 0) {
        // Nesta plataforma o certificado do repositório é o do cartão ou token (PKCS#11).
        PreparaRepositorioCertificados();
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
        c.Certificados().SetNumeroSerie(numeroSerie);
    } else {
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        // ".\cert.pfx" é relativo à pasta do programa.
        c.Certificados().SetArquivoPFX(arquivoPFX.trimmed().isEmpty() ? arquivoPFX : CaminhoPrograma(arquivoPFX));
    }
}

namespace {

// Geral igual nos três modelos: grava os documentos, mostra o erro de schema
// e tira os acentos.
void ConfiguraGeralComum(TGeralConf& g)
{
    g.SetSalvar(true);
    g.SetExibirErroSchema(true);
    g.SetRetirarAcentos(true);
}

// Web services iguais nos três modelos: UF e ambiente da empresa, sem
// mostrar nem gravar as mensagens, 30 s de espera.
void ConfiguraWebServicesComum(TWebServicesConf& w, bool producao)
{
    // Configurações que a função lê (certificado digital, dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigCertificado, IConfigEmpresa> Config;
    w.SetUF(Config->GetUF());
    w.SetAmbiente(producao ? TDoxTipoAmbiente::taProducao : TDoxTipoAmbiente::taHomologacao);
    w.SetVisualizar(false);
    w.SetSalvar(false);
    w.SetAjustaAguardaConsultaRet(true);
    w.SetTimeOut(30000);
    // Autoridades certificadoras a mais desta máquina; ".\ca.pem" é relativo à
    // pasta do programa. Vazio: só as do sistema.
    const QString ca = Config->GetNFArquivoCA().trimmed();
    w.SetArquivoCA(ca.isEmpty() ? QString() : CaminhoPrograma(ca));
}

// Arquivos iguais nos três modelos: grava separando por mês e por modelo,
// com o literal, os schemas dados e "Docs" sob a pasta dos XML. Devolve a
// pasta dos XML como digitada (".\XMLs" fica sob a pasta do programa;
// vazia continua vazia).
QString ConfiguraArquivosComum(TArquivosConf& a, const QString& pastaSchemas)
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    a.SetSalvar(true);
    a.SetSepararPorMes(true);
    a.SetSepararPorModelo(true);
    a.SetAdicionarLiteral(true);
    a.SetPathSchemas(pastaSchemas);
    const QString xmls = Config->GetNFLocalArquivos();
    const QString pastaXml = xmls.trimmed().isEmpty() ? QString() : CaminhoPrograma(xmls);
    if (!xmls.trimmed().isEmpty()) a.SetPathSalvar(ComBarra(pastaXml) + QStringLiteral("Docs"));
    return pastaXml;
}

} // namespace

void ConfiguraNFe(TDoxNFe& nfe, int modelo, const QString* csrt)
{
    // Configurações que a função lê (certificado digital, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigCertificado, IConfigFiscal> Config;
    ConfiguraDFe(nfe, Config->GetNFTipoCert(), Config->GetNFCertificadoA1(), Config->GetNFSenhaCert(),
                 Config->GetNFSerialWindows());
    TConfiguracoesNFe& c = nfe.Configuracoes();
    const bool producao = Config->GetNFAmbienteProducao();

    TGeralConfNFe& g = c.Geral();
    g.SetModeloDF(modelo == 55 ? TpcnModeloDF::moNFe : TpcnModeloDF::moNFCe);
    g.SetVersaoDF(TpcnVersaoDF::ve400);
    g.SetFormaEmissao(Config->GetNFContingencia() && modelo == 65 ? TDoxTipoEmissao::teOffLine
                                                                   : TDoxTipoEmissao::teNormal);
    g.SetIdCSC(Config->GetNFIdCSC());
    g.SetCSC(Config->GetNFCSC());
    g.SetVersaoQRCode(TpcnVersaoQrCode::veqr200);
    ConfiguraGeralComum(g);
    g.SetAtualizarXMLCancelado(false);

    ConfiguraWebServicesComum(c.WebServices(), producao);

    TArquivosConfNFe& a = c.Arquivos();
    const QString pastaXml = ConfiguraArquivosComum(a, PastaSchemasNFe(Config->GetNFLocalSchemas()));
    a.SetSepararPorCNPJ(false);
    a.SetEmissaoPathNFe(true);
    a.SetSalvarEvento(true);
    a.SetPathNFe(pastaXml);
    a.SetPathInu(pastaXml);
    a.SetPathEvento(pastaXml);

    c.RespTec().SetIdCSRT(producao ? 1 : 2);
    c.RespTec().SetCSRT(csrt ? *csrt : CSRTConfigurado(producao, nullptr));

    if (Preparo()) Preparo()(nfe);
}

void ConfiguraCTe(cte::TDoxCTe& cte, int modelo)
{
    // Configurações que a função lê (certificado digital, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigCertificado, IConfigFiscal> Config;
    ConfiguraDFe(cte, Config->GetNFTipoCert(), Config->GetNFCertificadoA1(), Config->GetNFSenhaCert(),
                 Config->GetNFSerialWindows());
    cte::TConfiguracoesCTe& c = cte.Configuracoes();
    const bool producao = Config->GetNFAmbienteProducao();

    cte::TGeralConfCTe& g = c.Geral();
    g.SetModeloDF(modelo == 57 ? cte::TModeloCTe::moCTe : cte::TModeloCTe::moCTeOS);
    g.SetVersaoDF(cte::TVersaoCTe::ve400);
    g.SetFormaEmissao(TDoxTipoEmissao::teNormal);
    ConfiguraGeralComum(g);

    ConfiguraWebServicesComum(c.WebServices(), producao);

    // A separação por CNPJ fica como o componente vem.
    cte::TArquivosConfCTe& a = c.Arquivos();
    const QString pastaXml = ConfiguraArquivosComum(a, PastaSchemasCTe(Config->GetNFLocalSchemas()));
    a.SetEmissaoPathCTe(true);
    a.SetSalvarEvento(true);
    a.SetPathCTe(pastaXml);
    a.SetPathInu(pastaXml);
    a.SetPathEvento(pastaXml);

    if (Preparo()) Preparo()(cte);
}

void ConfiguraMDFe(mdfe::TDoxMDFe& mdfe)
{
    // Configurações que a função lê (certificado digital, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigCertificado, IConfigFiscal> Config;
    ConfiguraDFe(mdfe, Config->GetNFTipoCert(), Config->GetNFCertificadoA1(), Config->GetNFSenhaCert(),
                 Config->GetNFSerialWindows());
    mdfe::TConfiguracoesMDFe& c = mdfe.Configuracoes();
    const bool producao = Config->GetNFAmbienteProducao();

    mdfe::TGeralConfMDFe& g = c.Geral();
    g.SetVersaoDF(mdfe::TVersaoMDFe::ve300);
    g.SetFormaEmissao(TDoxTipoEmissao::teNormal);
    ConfiguraGeralComum(g);

    ConfiguraWebServicesComum(c.WebServices(), producao);

    // Separar por CNPJ fica como o componente traz.
    mdfe::TArquivosConfMDFe& a = c.Arquivos();
    const QString pastaXml = ConfiguraArquivosComum(a, PastaSchemasMDFe(Config->GetNFLocalSchemas()));
    a.SetEmissaoPathMDFe(true);
    a.SetSalvarEvento(true);
    a.SetPathMDFe(pastaXml);
    a.SetPathEvento(pastaXml);

    c.RespTec().SetIdCSRT(producao ? 1 : 2);
    c.RespTec().SetCSRT(CSRTConfigurado(producao, nullptr));

    if (Preparo()) Preparo()(mdfe);
}

QString PastaSchemas(const QString& pasta)
{
    QString p = pasta.trimmed();
    if (p.isEmpty()) p = QStringLiteral("Schemas");
    if (p.startsWith(QLatin1String(".\\")) || p.startsWith(QLatin1String("./"))) p.remove(0, 2);
    const bool absoluta = (p.size() >= 3 && p.at(1) == QLatin1Char(':')) || p.startsWith(QLatin1String("\\\\")) ||
                          p.startsWith(QLatin1Char('/'));
    if (!absoluta) p = ComBarra(PastaPrograma()) + NormalizaSeparadores(p);
    return ComBarra(p);
}

bool ExisteSchema(const QString& pasta)
{
    // Basta o primeiro: a pasta de esquemas tem dezenas de arquivos e é
    // conferida a cada transmissão.
    return QDirIterator(pasta, {QStringLiteral("*.xsd")}, QDir::Files | QDir::Hidden | QDir::System).hasNext();
}

QString PastaSchemasNFe(const QString& pasta)
{
    return PastaSchemasDoTipo(pasta, PacoteNFe);
}

QString PastaSchemasCTe(const QString& pasta)
{
    return PastaSchemasDoTipo(pasta, PacoteCTe);
}

QString PastaSchemasMDFe(const QString& pasta)
{
    return PastaSchemasDoTipo(pasta, PacoteMDFe);
}

int SituacaoPorCStat(int cStat)
{
    switch (cStat) {
    case 100:
    case 120:
    case 150:
        return 2;
    case 110:
    case 301:
    case 302:
    case 303:
        return 5;
    default:
        return 3;
    }
}

QString CampoConfigCSRT(bool producao)
{
    return producao ? CampoCSRTProducao : CampoCSRTHomologacao;
}

QString CSRTDoValorGuardado(const QString& campo, const QString& valor)
{
    const QString guardado = valor.trimmed();
    if (guardado.isEmpty()) return QString();
    try {
        const TConfigPapeis<IConfigCertificado> Config;
        // gravado com outra chave ("Chave Cifra" de outra máquina): nada se lê
        if (Cifra::Cifrado(guardado)) return Config->DecifraSegredo(guardado, campo).value_or(QString()).trimmed();
        if (!Tools) return QString();
        // valor antigo, na codificação interna: volta cifrado já nesta leitura,
        // numa conexão própria (quem chama pode estar só lendo)
        const QString token = Tools->Decodifica(guardado).trimmed();
        if (token.isEmpty()) return QString();
        try {
            const QString cifrado = Config->CifraSegredo(token, campo);
            TQuorDB db;
            db.setConfig(campo, cifrado);
        } catch (const std::exception&) {
            // Não regravou (banco ocupado, outra estação regravando): a
            // próxima leitura tenta de novo; o token lido vale.
        }
        return token;
    } catch (const std::exception&) {
        // Valor ilegível: a nota sai sem o hash do CSRT.
        return QString();
    }
}

QString CSRTConfigurado(bool producao, TQuorDB* db)
{
    try {
        std::optional<TQuorDB> propria;
        if (!db) db = &propria.emplace();
        QString v;
        db->getConfig(CampoConfigCSRT(producao), v);
        return CSRTDoValorGuardado(CampoConfigCSRT(producao), v);
    } catch (const std::exception&) {
        // Sem banco a nota sai sem o hash do CSRT.
        return QString();
    }
}

void GravaCSRT(bool producao, const QString& token)
{
    const TConfigPapeis<IConfigCertificado> Config;
    // cifrado antes de abrir o banco: um token longo demais não grava nada
    const QString claro = token.trimmed();
    const QString cifrado = claro.isEmpty() ? QString() : Config->CifraSegredo(claro, CampoConfigCSRT(producao));
    TQuorDB db;
    db.setConfig(CampoConfigCSRT(producao), cifrado);
}

void AtualizaStatus(const QString& texto)
{
    // Fora da thread da interface (o envio em segundo plano) não há camada a
    // repintar nem fila de mensagens a processar: o texto é da janela.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) return;
    // Quem mostra o texto o pinta na hora; o laço de eventos não roda aqui:
    // no meio de um envio nenhuma tecla ou clique (nem chamada enfileirada,
    // como uma troca de tela) pode ser atendido antes de ele terminar.
    if (MostraStatus()) MostraStatus()(texto);
}

void DefineMostraStatus(std::function<void(const QString&)> mostra)
{
    MostraStatus() = std::move(mostra);
}

void Aguarda(int milissegundos)
{
    if (Espera()) {
        Espera()(milissegundos);
        return;
    }
    const int fatias = milissegundos <= 0 ? 0 : (milissegundos + 199) / 200;
    for (int i = 0; i < fatias; ++i) {
        QThread::msleep(200);
        // A janela se redesenha entre as fatias, mas teclas e cliques ficam
        // na fila até a operação terminar.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void DefineEspera(std::function<void(int)> espera)
{
    Espera() = std::move(espera);
}

int UnicodeParaCP1252(char16_t codigo)
{
    if (codigo <= 127 || (codigo >= 160 && codigo <= 255)) return codigo;
    if (codigo >= 128 && codigo <= 159) return -1;
    for (size_t i = 0; i < CP1252Altos.size(); ++i)
        if (CP1252Altos[i] != 0 && CP1252Altos[i] == codigo) return int(128 + i);
    return -1;
}

QString CorrigeUTF8Duplo(const QString& texto)
{
    if (texto.toUtf8().size() <= 3) return texto;
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        const int b = UnicodeParaCP1252(c.unicode());
        if (b < 0) return texto;
        bytes.append(char(b));
    }
    bool par = false;
    for (qsizetype i = 0; i + 1 < bytes.size() && !par; ++i) {
        const auto a = uchar(bytes[i]);
        const auto b = uchar(bytes[i + 1]);
        par = (a == 0xC2 || a == 0xC3) && b >= 0x80 && b <= 0xBF;
    }
    if (!par || !UTF8Valido(bytes)) return texto;
    return QString::fromUtf8(bytes);
}

QString GaranteUTF8(const QByteArray& texto)
{
    if (UTF8Valido(texto)) return QString::fromUtf8(texto);
    QString r;
    r.reserve(texto.size());
    for (const char ch : texto) {
        const auto b = uchar(ch);
        if (b >= 128 && b <= 159 && CP1252Altos[b - 128] != 0)
            r.append(QChar(CP1252Altos[b - 128]));
        else
            r.append(QChar(b));
    }
    return r;
}

void DefinePreparoComponente(std::function<void(TDoxDFe&)> preparo)
{
    Preparo() = std::move(preparo);
}
