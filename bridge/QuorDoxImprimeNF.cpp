// Impressão da NF (DANFE A4, DANFCe em bobina ou A4) e do DANFE de um XML.
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "bridge/QuorDoxTermica.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnInutNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFCeFortesA4.h"
#include "fiscal/printouts/DoxNFeDANFeRL.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/DoxNFeImpressaoComponente.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/model.nf_envio.h"
#include "platform/ImpressoraTermica.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>

namespace {

QString LogoConfigurado()
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QString logo = CaminhoPrograma(Config->GetNFLogoNFe());
    return QFileInfo(logo).isFile() ? logo : QString();
}

// Componente de impressão de uma chamada, ligado ao componente da NF-e e
// solto antes dele.
struct TImpressao {
    std::unique_ptr<TDoxDFeDANFeTextos> danfe;
    std::unique_ptr<TDoxNFeImpressaoComponente> ligacao;
};

// Desliga a impressão e solta o certificado antes de o componente sair.
void SoltaComponente(TDoxNFe* nfe)
{
    if (!nfe) return;
    nfe->SetDANFE(nullptr);
    try {
        nfe->SSL().DescarregarCertificado();
    } catch (...) {
    }
}

// Liga o componente de impressão ao da NF-e e imprime todas as notas.
void LigaEImprime(TImpressao& impressao, TDoxNFe& nfe, bool cancelada)
{
    impressao.ligacao = std::make_unique<TDoxNFeImpressaoComponente>(nfe);
    impressao.ligacao->Ligar(*impressao.danfe);
    if (cancelada)
        nfe.NotasFiscais().ImprimirCancelado();
    else
        nfe.NotasFiscais().Imprimir();
}

const QString TituloDANFCe = QStringLiteral("DANFCe");

// Pontos por linha de uma impressora térmica de 80 mm (72 mm impressos a
// 203 pontos por polegada).
constexpr int PontosBobina = 576;
constexpr double DpiTermica = 203.0;

// Bytes do DANFCe em bobina como imagem para a impressora térmica.
QByteArray DANFCeEmPontos(const TRelatorioPreparado& relatorio)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    QByteArray bytes;
    for (int i = 0; i < relatorio.TotalPaginas(); ++i) {
        const double largura = relatorio.Paginas[size_t(i)].Largura;
        const double dpi = largura > 0 ? std::min(DpiTermica, PontosBobina * 25.4 / largura) : DpiTermica;
        const QByteArray pagina = ImpressoraTermica::ComandoImagem(relatorio.ImagemPagina(i, dpi));
        bytes += i == 0 ? pagina : pagina.mid(2); // o ESC @ só no começo
    }
    const int linhasFim = Config->GetTermicaLinhasFim();
    if (Config->GetTermicaCortaPapel()) bytes += ImpressoraTermica::ComandoCorte(linhasFim);
    else bytes += QByteArray(std::max(0, linhasFim), '\n');
    return bytes;
}

// Manda o DANFCe à impressora térmica; devolve o motivo quando não saiu.
QString DANFCeNaTermica(TDoxNFeDANFCeFortes& danfce, TDoxNFe& nfe)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QString impressora = Config->GetTermicaImpressora().trimmed();
    if (impressora.isEmpty()) return QStringLiteral("Nenhuma impressora térmica configurada em Configurações.");
    try {
        const TRelatorioPreparado relatorio =
            danfce.MontarRelatorio(nfe.NotasFiscais().Items(0).NFe(), false, !danfce.ImprimeItens);
        auto saida = ImpressoraTermica::SaidaPara(impressora);
        saida->Ativa();
        QByteArray bytes = DANFCeEmPontos(relatorio);
        if (Config->GetTermicaAbrirGaveta()) bytes += ImpressoraTermica::ComandoGaveta();
        saida->Envia(bytes);
    } catch (const std::exception& e) {
        return QStringLiteral("A impressora \"%1\" não recebeu o DANFCe.\r\n%2").arg(impressora, TextoExcecaoNF(e));
    }
    return QString();
}

// Manda o DANFCe à impressora padrão do sistema; devolve o motivo quando não saiu.
QString DANFCeNaImpressoraDoSistema(TDoxNFeDANFCeFortes& danfce, TDoxNFe& nfe)
{
    const QString impressora = TDFeReportFortes::ImpressoraPadraoSistema();
    if (impressora.isEmpty()) return QStringLiteral("O sistema não tem uma impressora padrão pronta para imprimir.");
    try {
        danfce.SetImpressora(impressora);
        danfce.SetMostraPreview(false);
        danfce.SetMostraSetup(false);
        nfe.NotasFiscais().Imprimir();
    } catch (const std::exception& e) {
        return QStringLiteral("A impressora \"%1\" não recebeu o DANFCe.\r\n%2").arg(impressora, TextoExcecaoNF(e));
    }
    return QString();
}

// O DANFCe de uma NFC-e autorizada sempre chega a alguém: na impressora
// escolhida nas configurações desta máquina; quando ela não há (ou não
// recebe), ou quando a escolha é visualizar, o PDF fica na pasta dos
// DANFCe, a mensagem diz onde e a visualização se abre.
void EntregaDANFCe(TDoxNFeDANFCeFortes& danfce, TDoxNFe& nfe, const INF& nf)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const int saida = Config->GetDANFCeSaida();
    QString motivo;
    if (saida == 0) {
        motivo = DANFCeNaTermica(danfce, nfe);
        if (motivo.isEmpty()) return;
    } else if (saida == 1) {
        motivo = DANFCeNaImpressoraDoSistema(danfce, nfe);
        if (motivo.isEmpty()) return;
    }
    const QString pasta = PastaDANFCe();
    if (!QDir().mkpath(pasta))
        throw EQuor(QStringLiteral("Não foi possível criar a pasta dos DANFCe: ") + pasta);
    danfce.SetPathPDF(pasta + QLatin1Char('/'));
    danfce.SetMostraPreview(true);
    nfe.NotasFiscais().ImprimirPDF();
    const QString arquivo = QDir::toNativeSeparators(danfce.ArquivoPDF());
    QStringList linhas;
    if (!motivo.isEmpty()) linhas << motivo << QString();
    linhas << QStringLiteral("O DANFCe da NFC-e nº %1 foi salvo em PDF:").arg(nf.GetNNF()) << arquivo << QString()
           << QStringLiteral("Entregue o arquivo ao consumidor ou imprima-o quando houver uma impressora.");
    Tools->Aviso(TituloDANFCe, linhas.join(QStringLiteral("\r\n")));
    if (TDFeReportFortes::VisualizadorImpressao) TDFeReportFortes::VisualizadorImpressao(danfce.UltimoRelatorio());
}

} // namespace

QString PastaDANFCe()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe"));
}

void ConfiguraDANFeA4(TDoxNFeDANFeRL& danfe)
{
    danfe.SetLogo(LogoConfigurado());
    danfe.SetMargemSuperior(7);
    danfe.SetMargemDireita(7);
    danfe.SetMargemInferior(7);
    danfe.SetMargemEsquerda(7);
    danfe.LarguraCodProd = 100;
    danfe.SetSistema(LinhaCreditoImpressoes());
}

void ConfiguraDANFCeA4(TDoxNFeDANFCeFortesA4& danfce)
{
    danfce.SetSistema(LinhaCreditoImpressoes());
}

void ConfiguraDANFCeBobina(TDoxNFeDANFCeFortes& danfce)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    danfce.SetLogo(LogoConfigurado());
    // Sem a largura gravada nas configurações, a bobina de 80 mm: com largura
    // zero o cupom sairia em branco.
    const int largura = Config->GetNFCupomLargura();
    danfce.LarguraBobina = largura > 0 ? largura : 280;
    danfce.SetMargemEsquerda(Config->GetNFCupomMargEsq());
    danfce.SetMargemDireita(Config->GetNFCupomMargDir());
    danfce.SetMargemSuperior(Config->GetNFCupomMargCima());
    danfce.SetMargemInferior(Config->GetNFCupomMargBaixo());
    danfce.FormularioContinuo = true;
    danfce.SetSistema(LinhaCreditoImpressoes());
}

namespace {

// O token do CSRT vai só no documento que o componente escreve e assina: o
// que só lê um documento pronto (a impressão e a cópia do autorizado) não o
// lê do banco.
const QString SemCSRT;

bool RegravaXMLAutorizadoDaNF(const INF& nf, const QString& achado, TDoxNFe* lida = nullptr);
QString PastaXMLConfigurada();

} // namespace

bool TDoxTools::ImprimeNF(int id, int tipo, QString& mensagem)
{
    mensagem.clear();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    if (nf->GetSITUACAO() == snOutroConteudo) {
        mensagem = MensagemSemImpressaoOutroConteudo(QStringLiteral("Esta NF"), QStringLiteral("autorizada"));
        return false;
    }
    const bool semXml = Tools->TextoVazio(nf->GetXML());
    if (semXml && nf->GetSITUACAO() != 0) {
        mensagem = QStringLiteral("Esta NF não tem documento para imprimir.");
        return false;
    }
    // A cópia autorizada na pasta dos XML, se faltou ou ficou vazia: feita
    // com a nota e o documento já lidos aqui para a impressão (o XML não é
    // lido duas vezes).
    const bool regrava =
        !semXml && (nf->GetSITUACAO() == 2 || nf->GetSITUACAO() == 4) && !PastaXMLConfigurada().isEmpty();
    TImpressao impressao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = std::make_unique<TDoxNFe>();
        // O rascunho é escrito aqui (a pré-visualização), com o token.
        ConfiguraNFe(*nfe, nf->GetMODELO(), semXml ? nullptr : &SemCSRT);
        if (semXml) {
            PreencheNFe(*nfe, nf, QDateTime::currentDateTime());
            for (int i = 0; i < nfe->NotasFiscais().Count(); ++i) nfe->NotasFiscais().Items(i).GerarXML();
        } else {
            nfe->NotasFiscais().LoadFromString(nf->GetXML());
            if (regrava) RegravaXMLAutorizadoDaNF(*nf, QString(), nfe.get());
        }
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = semXml ? QStringLiteral("Não foi possível montar a pré-visualização desta NF.")
                              : QStringLiteral("Não foi possível ler o XML da NF.");
        } else {
            const int modelo = nfe->NotasFiscais().Items(0).NFe().Ide.mod;
            if (tipo == 0) tipo = modelo == 65 ? 1 : 2;
            if (tipo == 1 && modelo != 65) {
                mensagem = QStringLiteral("A NF-e modelo 55 não pode ser impressa em cupom — use a folha A4.");
            } else {
                if (modelo == 55) {
                    auto d = std::make_unique<TDoxNFeDANFeRL>();
                    ConfiguraDANFeA4(*d);
                    impressao.danfe = std::move(d);
                } else if (tipo == 1) {
                    auto d = std::make_unique<TDoxNFeDANFCeFortes>();
                    ConfiguraDANFCeBobina(*d);
                    TDoxNFeDANFCeFortes* bobina = d.get();
                    impressao.danfe = std::move(d);
                    // A NFC-e autorizada vai ao consumidor: impressora ou PDF.
                    // A assinada em contingência também: o DANFCe offline é o
                    // documento do consumidor até a transmissão.
                    const bool contingencia = !semXml && nf->GetTPEMIS() == 9 &&
                                              nfe->NotasFiscais().Items(0).NFe().Ide.tpEmis ==
                                                  TDoxTipoEmissao::teOffLine &&
                                              NFEmContingencia(nf->GetID());
                    if (!semXml && (nf->GetSITUACAO() == snAutorizada || contingencia)) {
                        impressao.ligacao = std::make_unique<TDoxNFeImpressaoComponente>(*nfe);
                        impressao.ligacao->Ligar(*impressao.danfe);
                        EntregaDANFCe(*bobina, *nfe, *nf);
                        DoxTermica::RegistraUltimoDANFCe(nf->GetID());
                        ok = true;
                    }
                } else {
                    auto d = std::make_unique<TDoxNFeDANFCeFortesA4>();
                    ConfiguraDANFCeA4(*d);
                    impressao.danfe = std::move(d);
                }
                if (!ok) {
                    LigaEImprime(impressao, *nfe, nf->GetSITUACAO() == 4);
                    ok = true;
                }
            }
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao imprimir o documento: ") + TextoExcecaoNF(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}

bool TDoxTools::ImprimeDANFeXML(const QString& xml, QString& mensagem)
{
    mensagem.clear();
    if (Tools->TextoVazio(xml)) {
        mensagem = QStringLiteral("Esta nota não tem XML guardado para imprimir.");
        return false;
    }
    TImpressao impressao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = std::make_unique<TDoxNFe>();
        nfe->NotasFiscais().LoadFromString(xml);
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML desta nota.");
        } else {
            const int modelo = nfe->NotasFiscais().Items(0).NFe().Ide.mod;
            ConfiguraNFe(*nfe, modelo);
            if (modelo == 65) {
                auto d = std::make_unique<TDoxNFeDANFCeFortesA4>();
                ConfiguraDANFCeA4(*d);
                impressao.danfe = std::move(d);
            } else {
                auto d = std::make_unique<TDoxNFeDANFeRL>();
                ConfiguraDANFeA4(*d);
                d->SetLogo(QString()); // nota de outro emitente nunca leva o logo desta empresa
                impressao.danfe = std::move(d);
            }
            LigaEImprime(impressao, *nfe, false);
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao imprimir o DANFE: ") + TextoExcecaoNF(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}

// ---------------------------------------------------------------------------
// Eventos e exportações

void SalvaTextoEmArquivo(const QString& arquivo, const QString& texto)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQuor(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = texto.toUtf8();
    if (f.write(bytes) != bytes.size())
        throw EQuor(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    if (!f.flush())
        throw EQuor(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

QString NomeArquivoDaChave(const QString& id)
{
    QString r;
    for (const QChar c : RetirarPrefixoChave(id.trimmed())) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) r += c;
    }
    return r;
}

namespace {

// Lê o XML do evento gravado para o componente (o lote de eventos ou a
// inutilização) e, quando a NF tem XML, a nota também.
bool GeraDocumentoEvento(TDoxNFe& nfe, const INF& nf, int idEvento, QString& mensagem, int tipo)
{
    mensagem.clear();
    const QString xml = NovoNFEventoModel()->xml(idEvento);
    if (Tools->TextoVazio(xml)) {
        mensagem = QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar.");
        return false;
    }
    if (tipo == 3) {
        if (!nfe.InutNFe().LerXML(xml)) {
            mensagem = QStringLiteral("Não foi possível ler o XML da inutilização.");
            return false;
        }
    } else {
        nfe.EventoNFe().Evento.Clear();
        nfe.EventoNFe().LerXMLFromString(xml);
        if (nfe.EventoNFe().Evento.Count() == 0 ||
            nfe.EventoNFe().Evento.Items(0).InfEvento.chNFe.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Não foi possível ler o XML deste evento.");
            return false;
        }
    }
    if (!Tools->TextoVazio(nf.GetXML())) nfe.NotasFiscais().LoadFromString(nf.GetXML());
    return true;
}

// PDF do evento ou da inutilização na pasta, com o nome que o componente de
// impressão dá. Quando o id do XML falta ou traz algo além de letras e
// dígitos, o PDF vai para o nome seguro dado aqui.
void EventoEmPDF(TDoxNFe& nfe, TDoxDFeDANFeTextos& danfe, int tipo, const QString& id, const QString& pasta,
                 const QString& nome)
{
    danfe.SetPathPDF(pasta);
    const QString semPrefixo = RetirarPrefixoChave(id.trimmed());
    if (!semPrefixo.isEmpty() && semPrefixo == NomeArquivoDaChave(id)) {
        if (tipo == 3) nfe.ImprimirInutilizacaoPDF();
        else nfe.ImprimirEventoPDF();
        return;
    }
    QFile f(pasta + nome + QStringLiteral(".pdf"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQuor(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
    if (tipo == 3) danfe.ImprimirINUTILIZACAOPDF(&f);
    else danfe.ImprimirEVENTOPDF(&f);
}

bool ImprimeOuExportaEvento(int id, int idEvento, int tipo, QString& mensagem, const QString& pasta)
{
    mensagem.clear();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    // O evento tem de ser desta nota: o de outra sairia misturado com os dados
    // desta (o XML cancelado desta com o nome da chave da outra). Evento que
    // não existe segue para o aviso de que não há XML.
    const int dono = NovoNFEventoModel()->idNF(idEvento);
    if (dono >= 0 && dono != nf->GetID()) {
        mensagem = QStringLiteral("Este evento não é da NF nº %1 — nada foi impresso nem exportado.\r\n"
                                  "Abra os eventos da própria nota e escolha de novo.")
                       .arg(nf->GetNNF());
        return false;
    }
    // Cancelamento de NFC-e sai no rolo, com o cupom da nota.
    const bool bobina = nf->GetMODELO() == 65 && tipo == 1;
    if (bobina && Tools->TextoVazio(nf->GetXML())) {
        mensagem = QStringLiteral("Esta NFC-e não tem o XML guardado.\r\nSem ele não dá para reimprimir o cupom "
                                  "cancelado — rode o Consultar na nota.");
        return false;
    }
    TImpressao impressao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = NovoComponenteNF(nf->GetMODELO());
        if (GeraDocumentoEvento(*nfe, *nf, idEvento, mensagem, tipo)) {
            if (bobina) {
                auto d = std::make_unique<TDoxNFeDANFCeFortes>();
                ConfiguraDANFCeBobina(*d);
                impressao.danfe = std::move(d);
            } else {
                auto d = std::make_unique<TDoxNFeDANFeRL>();
                ConfiguraDANFeA4(*d);
                impressao.danfe = std::move(d);
            }
            impressao.ligacao = std::make_unique<TDoxNFeImpressaoComponente>(*nfe);
            impressao.ligacao->Ligar(*impressao.danfe);
            if (pasta.isEmpty()) {
                if (tipo == 3) nfe->ImprimirInutilizacao();
                else nfe->ImprimirEvento();
            } else if (tipo == 3) {
                const TinutNFe& inut = nfe->InutNFe();
                QString nome = NomeArquivoDaChave(inut.ID);
                if (nome.isEmpty()) nome = QStringLiteral("inutilizacao-%1").arg(idEvento);
                SalvaTextoEmArquivo(pasta + nome + QStringLiteral("-procInutNFe.xml"), inut.XML);
                EventoEmPDF(*nfe, *impressao.danfe, tipo, inut.ID, pasta, nome + QStringLiteral("-procInutNFe"));
            } else {
                const TInfEventoCollectionItem& ev = nfe->EventoNFe().Evento.Items(0);
                QString nome = NomeArquivoDaChave(ev.InfEvento.Id);
                if (nome.isEmpty()) nome = QStringLiteral("evento-%1").arg(idEvento);
                SalvaTextoEmArquivo(pasta + nome + QStringLiteral("-procEventoNFe.xml"), ev.XML);
                if (tipo == 1 && !Tools->TextoVazio(nf->GetXML_CANCELADO())) {
                    const QString chave = NomeArquivoDaChave(ev.InfEvento.chNFe);
                    if (!chave.isEmpty())
                        SalvaTextoEmArquivo(pasta + chave + QStringLiteral("-nfe-cancelada.xml"), nf->GetXML_CANCELADO());
                }
                EventoEmPDF(*nfe, *impressao.danfe, tipo, ev.InfEvento.Id, pasta, nome + QStringLiteral("-procEventoNFe"));
            }
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao gerar o documento do evento: ") + TextoExcecaoNF(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}

// XML da nota e o PDF pelo componente escolhido pelo modelo, com a marca de
// cancelada pedida (desligada depois, aconteça o que acontecer).
void ExportaDocumento(TDoxNFe& nfe, TImpressao& impressao, const QString& pasta, const QString& xml, bool cancelada,
                      bool semLogo, const QString& xmlCancelado)
{
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    const QString chave = NomeArquivoDaChave(nota.NFe().infNFe.ID);
    if (chave.isEmpty()) throw EQuor(QStringLiteral("O XML não tem a chave de acesso que dá nome ao arquivo."));
    if (nota.NFe().Ide.mod == 65) {
        auto d = std::make_unique<TDoxNFeDANFCeFortesA4>();
        ConfiguraDANFCeA4(*d);
        impressao.danfe = std::move(d);
    } else {
        auto d = std::make_unique<TDoxNFeDANFeRL>();
        ConfiguraDANFeA4(*d);
        if (semLogo) d->SetLogo(QString());
        impressao.danfe = std::move(d);
    }
    impressao.ligacao = std::make_unique<TDoxNFeImpressaoComponente>(nfe);
    impressao.ligacao->Ligar(*impressao.danfe);
    SalvaTextoEmArquivo(pasta + chave + QStringLiteral("-nfe.xml"), xml);
    if (!xmlCancelado.isEmpty()) SalvaTextoEmArquivo(pasta + chave + QStringLiteral("_cancelada.xml"), xmlCancelado);
    impressao.danfe->SetPathPDF(pasta);
    impressao.danfe->SetCancelada(cancelada);
    try {
        nfe.NotasFiscais().ImprimirPDF();
    } catch (...) {
        impressao.danfe->SetCancelada(false);
        throw;
    }
    impressao.danfe->SetCancelada(false);
}

} // namespace

bool TDoxTools::ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem)
{
    return ImprimeOuExportaEvento(id, idEvento, tipo, mensagem, QString());
}

bool TDoxTools::ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    QString destino;
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar o evento."), destino, mensagem))
        return false;
    if (!ImprimeOuExportaEvento(id, idEvento, tipo, mensagem, destino)) return false;
    mensagem = QStringLiteral("Evento exportado (XML e PDF) para:\r\n") + pasta.trimmed();
    return true;
}

bool TDoxTools::ExportaNF(int id, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    QString destino;
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar a NF."), destino, mensagem))
        return false;
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    if (nf->GetSITUACAO() == snOutroConteudo) {
        mensagem = MensagemSemImpressaoOutroConteudo(QStringLiteral("Esta NF"), QStringLiteral("autorizada"),
                                                     QStringLiteral("exportado"));
        return false;
    }
    if (Tools->TextoVazio(nf->GetXML())) {
        mensagem = QStringLiteral("Esta NF não tem o XML guardado, e é ele que vai exportado.\r\nRode o Consultar na "
                                  "nota: ele recupera o arquivo.");
        return false;
    }
    // A cópia autorizada na pasta dos XML, se faltou ou ficou vazia.
    if (nf->GetSITUACAO() == 2 || nf->GetSITUACAO() == 4) RegravaXMLsAutorizadosNF(id);
    TImpressao impressao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = NovoComponenteNF(nf->GetMODELO());
        nfe->NotasFiscais().LoadFromString(nf->GetXML());
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML da NF.");
        } else {
            const bool cancelada = nf->GetSITUACAO() == 4;
            ExportaDocumento(*nfe, impressao, destino, nf->GetXML(), cancelada, false,
                             cancelada && !Tools->TextoVazio(nf->GetXML_CANCELADO()) ? nf->GetXML_CANCELADO()
                                                                                     : QString());
            mensagem = QStringLiteral("NF nº %1 exportada (XML e PDF) para:\r\n").arg(nf->GetNNF()) + pasta.trimmed();
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao exportar a NF: ") + TextoExcecaoNF(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}

bool TDoxTools::ExportaNota(const QString& xml, const QString& pasta, QString& mensagem, bool cancelada)
{
    mensagem.clear();
    if (Tools->TextoVazio(xml)) {
        mensagem = QStringLiteral("Esta nota não tem XML guardado para exportar.");
        return false;
    }
    QString destino;
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar a nota."), destino, mensagem))
        return false;
    TImpressao impressao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = std::make_unique<TDoxNFe>();
        nfe->NotasFiscais().LoadFromString(xml);
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML desta nota.");
        } else {
            ConfiguraNFe(*nfe, nfe->NotasFiscais().Items(0).NFe().Ide.mod);
            nfe->Configuracoes().Arquivos().SetSalvar(false);
            // Nota de outro emitente: sem o logo desta empresa.
            ExportaDocumento(*nfe, impressao, destino, xml, cancelada, true, QString());
            mensagem = QStringLiteral("Nota exportada (XML e PDF) para:\r\n") + pasta.trimmed();
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao exportar a nota: ") + TextoExcecaoNF(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}

namespace {

// O arquivo da pasta já é o documento processado (o assinado com o
// protocolo)? Vazio, ou só com o assinado (a versão que outra estação
// terminou assinando de novo, ou a gravação do processado que não chegou ao
// disco), não é: o nome da chave autorizada fica com o que ela autorizou.
bool ArquivoJaProcessado(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // O elemento raiz vem logo no começo (depois da declaração XML).
    return f.read(1024).contains("<nfeProc");
}

// A cópia do documento autorizado na pasta dos XML, regravada do banco
// quando falta, está vazia (uma queda de energia logo depois da gravação,
// que não espera o disco, deixa o arquivo com 0 bytes) ou guarda outra coisa
// que não o processado. achado: o arquivo com o nome da chave já encontrado
// na pasta (vazio: procura na pasta, senão onde o componente o grava). true
// quando gravou.
bool RegravaXMLAutorizado(int id, const QString& achado)
{
    QString mensagem;
    const auto nf = CarregaNF(id, mensagem);
    return nf && RegravaXMLAutorizadoDaNF(*nf, achado);
}

// lida: o componente em que o XML da nota já foi lido (a impressão); sem
// ele, o XML é lido aqui num componente próprio.
bool RegravaXMLAutorizadoDaNF(const INF& nf, const QString& achado, TDoxNFe* lida)
{
    if (nf.GetSITUACAO() != 2 && nf.GetSITUACAO() != 4) return false;
    const QString xml = nf.GetXML();
    // Só o documento com o protocolo: nada de montar um texto que a SEFAZ não autorizou.
    if (!xml.contains(QStringLiteral("<nfeProc")) || !xml.contains(QStringLiteral("<protNFe"))) return false;
    std::unique_ptr<TDoxNFe> proprio;
    bool gravou = false;
    try {
        if (!lida) {
            proprio = NovoComponenteNF(nf.GetMODELO(), &SemCSRT);
            proprio->NotasFiscais().LoadFromString(xml);
        }
        TDoxNFe* nfe = lida ? lida : proprio.get();
        if (nfe->NotasFiscais().Count() == 0) return false;
        NotaFiscal& nota = nfe->NotasFiscais().Items(0);
        const QString chave = NomeArquivoDaChave(nota.NFe().infNFe.ID);
        if (chave.isEmpty() || chave != nf.GetCHAVE().trimmed()) return false;
        QString arquivo = achado;
        bool inteira = false;
        if (arquivo.isEmpty()) {
            // A cópia está quase sempre onde o componente a gravou na
            // autorização: achada inteira ali, a pasta dos XML (que cresce
            // com cada nota da loja) não é percorrida a cada impressão.
            const QString ondeGrava = nota.CalcularNomeArquivoCompleto();
            inteira = ArquivoJaProcessado(ondeGrava);
            if (!inteira) {
                arquivo = ProcuraArquivoXML(chave, QStringLiteral("-nfe.xml"));
                if (arquivo.isEmpty()) arquivo = ondeGrava;
            }
        }
        // Gravado até o disco: é a cópia que a contabilidade e o backup da pasta levam.
        if (!inteira && !ArquivoJaProcessado(arquivo))
            gravou = nfe->SalvarArquivo(arquivo, xml, QString(), true, true);
    } catch (const std::exception&) {
        gravou = false;
    }
    SoltaComponente(proprio.get());
    return gravou;
}

QString PastaXMLConfigurada()
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    const QString configurada = Config ? Config->GetNFLocalArquivos().trimmed() : QString();
    return configurada.isEmpty() ? QString() : CaminhoPrograma(configurada);
}

} // namespace

int RegravaXMLsAutorizadosNF(int idNF)
{
    const QString pasta = PastaXMLConfigurada();
    if (pasta.isEmpty()) return 0;
    if (idNF > 0) return RegravaXMLAutorizado(idNF, QString()) ? 1 : 0;

    // As notas autorizadas (e as canceladas, que guardam o documento
    // autorizado) pela chave, sem ler os XML.
    QHash<QString, int> porChave;
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID, CHAVE FROM NF WHERE SITUACAO IN (2, 4) AND MODELO IN (55, 65) "
                                       "AND CHAVE IS NOT NULL"));
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next())
            porChave.insert(db.Query.Fields(1).AsString().trimmed(), db.Query.Fields(0).AsInteger());
        db.Query.Close();
        db.Conexao.Commit();
    }
    if (porChave.isEmpty()) return 0;
    // Os arquivos que já estão na pasta (em qualquer subpasta), pelo nome.
    QHash<QString, QString> arquivos;
    if (QFileInfo(pasta).isDir()) {
        QDirIterator it(pasta, {QStringLiteral("*-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString chave = info.fileName().chopped(8);
            // Com vários do mesmo nome, vale o que tem conteúdo.
            if (!arquivos.contains(chave) || info.size() > 0) arquivos.insert(chave, info.filePath());
        }
    }
    int regravados = 0;
    for (auto it = porChave.cbegin(); it != porChave.cend(); ++it) {
        const QString achado = arquivos.value(it.key());
        if (!achado.isEmpty() && ArquivoJaProcessado(achado)) continue;
        if (RegravaXMLAutorizado(it.value(), achado)) ++regravados;
    }
    return regravados;
}
