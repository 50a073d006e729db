#include "issuing/nfe/controller.nf.h"
#include "data/QuorApresentador.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/nfe/controller.nf_contabilidade.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_import.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_venda.h"
#include "issuing/nfe/model.nf_substituicao.h"

#include "masterdata/model.cliente.h"
#include "platform/ArquivoPrivado.h"
#include "platform/EstadosBR.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

namespace {

const QString Quebra = QStringLiteral("\r\n");

std::shared_ptr<IPonteNF>& Ponte()
{
    static std::shared_ptr<IPonteNF> ponte;
    return ponte;
}

std::shared_ptr<IJanelaNF>& Janela()
{
    static std::shared_ptr<IJanelaNF> janela;
    return janela;
}

QString Linhas(const QStringList& linhas)
{
    return LinhasDocumento(linhas);
}

int& OperacoesEmAndamento()
{
    static int n = 0;
    return n;
}

// A camada "Carregando" da janela registrada; conta a operação enquanto a
// camada está ligada (também sem janela).
TMostraCarregando Carregando()
{
    return [](bool liga, const QString& situacao) {
        if (liga) ++OperacoesEmAndamento();
        else --OperacoesEmAndamento();
        if (Janela()) Janela()->Carregando(liga, situacao);
    };
}

// Liga a camada "Carregando" enquanto vive; desliga em qualquer saída.
class TCarregando : public TCarregandoDocumento {
public:
    explicit TCarregando(const QString& situacao) : TCarregandoDocumento(Carregando(), situacao) {}
};

const QString SemPonte = SemPonteFiscal();

// O prazo da troca com a SEFAZ na venda do caixa, em milissegundos.
int PrazoBalcaoMs(int segundos)
{
    return std::clamp(segundos, IConfigFiscal::PrazoBalcaoMinimo, IConfigFiscal::PrazoBalcaoMaximo) * 1000;
}

class TNFController final : public TControladorDocumento<INFController> {
    // A partida oferece a contingência da NFC-e que a venda deixou em rascunho.
    friend void ::RetomaVendasInterrompidasNFCe(int pdv);
    // A partida retoma as notas enviadas sem desfecho.
    friend std::vector<int> RetomaEnviosInterrompidos(TNFController& controlador);

public:
    TNFController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TNFController(std::shared_ptr<IConfigEmpresa> empresa, std::shared_ptr<IConfigFiscal> fiscal)
        : Config(std::move(empresa), std::move(fiscal))
    {
    }

    void AbreLista() override
    {
        if (Janela()) Janela()->AbreTela(FModelo == 55 ? TTelaId::NFe : TTelaId::NFCe, FID, FModo);
    }
    void AbreCadastro() override
    {
        if (Janela()) Janela()->AbreTela(FModelo == 55 ? TTelaId::NFeCadastro : TTelaId::NFCeCadastro, FID, FModo);
    }
    INFController& Modelo(int modelo) override
    {
        FModelo = modelo;
        return *this;
    }
    INFController& NF(std::shared_ptr<INF> nf) override
    {
        FNF = std::move(nf);
        return *this;
    }
    bool Salva() override { return NovoNFModel()->DefinirAcao(FModo).DefinirNF(FNF).salvar(); }
    bool Insere(int& id) override { return NovoNFModel()->DefinirAcao(1).DefinirNF(FNF).salvar(id); }
    bool Transmite(int id) override;
    bool Imprime(int id, int formato) override;
    bool Consulta(int id) override;
    bool EmiteDaVenda(int idVenda, int modelo, const QString& documento) override;
    bool GeraDaVendaNaTransacao(TQuorDB& db, int idVenda, int modelo, const QString& documento) override;
    bool Cancela(int id) override;
    bool Inutiliza(int id) override;
    // A consulta; sem mostraDesfecho, o desfecho só é gravado (quem chama diz
    // ao operador o que vem depois); a falha da consulta é dita sempre.
    bool ConsultaNF(int id, bool mostraDesfecho);
    bool CartaCorrecao(int id) override;
    bool ImprimeEvento(int id, int idEvento, int tipo) override;
    bool ExportaEvento(int id, int idEvento, int tipo) override;
    bool Exclui(int id) override;
    bool VinculaVenda(int id, int idVenda) override;
    bool DesvinculaVenda(int id, int idVenda) override;
    bool GeraChave(int modelo, int serie, int numero, const QDate& periodo, int& id) override;
    bool EnviaEmail(int id) override;
    bool ImportaXML(int modelo) override;
    bool Exporta(int id) override;
    bool Clona(int id, int& novoID) override;
    bool EnviaContabilidade(int modelo, const QDate& inicio, const QDate& fim) override
    {
        return EnviaContabilidadeNF(modelo, inicio, fim);
    }
    void VerificaContabilidade() override { VerificaContabilidadeNF(); }

private:
    // A NF do ID; avisa e devolve nullptr quando não existe.
    std::shared_ptr<INF> Carrega(int id, const QString& titulo);
    // A NF com versão aberta (enviada e aguardando a confirmação da SEFAZ, ou
    // na fila da contingência) não é excluída nem inutilizada: avisa por quê
    // (acao: "excluída", "inutilizada") e devolve true.
    static bool RecusaComVersaoAberta(const INF& nf, const QString& titulo, const QString& acao);
    // A transmissão de uma NF já lida (nf->GetID() == 0: não encontrada).
    // lidos: o que a ponte leu da nota na transação que a gravou (nulo: a
    // ponte lê pelo ID); deixado de lado quando o fluxo grava na nota antes.
    // vendaBalcao: a venda do caixa (a troca com a SEFAZ tem o prazo do
    // caixa, e sem desfecho nele a venda sai em contingência com o número
    // seguinte); 0 fora do caixa.
    // retomada: a retomada de uma nota enviada sem desfecho na partida (o
    // número e a venda dela abrem cada aviso); a de outra estação
    // (retomada->DestaEstacao falso) só grava o desfecho: o DANFCe é da
    // estação onde o consumidor está.
    bool TransmiteLida(const std::shared_ptr<INF>& nf, std::shared_ptr<TDadosNF> lidos = nullptr,
                       int vendaBalcao = 0, const TNFInterrompida* retomada = nullptr);
    void ExportaAutomatico(int id, int modelo);
    // NFC-e assinada em contingência offline e o DANFCe dela impresso.
    // daqui: a nota é desta estação (só a dona guarda a marca do DANFCe).
    bool EmiteEmContingencia(int id, const QString& titulo, bool daqui = true);
    // A venda da NFC-e sem desfecho no prazo do caixa sai numa NFC-e nova, com
    // o número seguinte, em contingência offline; a primeira fica para a
    // resolução em segundo plano (ResolveSubstituicoesNF).
    bool SubstituiEmContingencia(const std::shared_ptr<INF>& nf, int idVenda, const QString& titulo);
    // A substituta não pôde ser gerada (a numeração presa por outra estação
    // além da espera): a venda está gravada e a primeira segue à espera do
    // desfecho; a estação fica marcada e o operador lê o que houve e o que
    // fazer. Sempre false.
    bool SubstitutaNaoGerada(const std::shared_ptr<INF>& primeira, int idVenda, const QString& titulo,
                             const QString& erro, bool conflito);
    // Na partida: a primeira NFC-e das vendas marcadas por SubstitutaNaoGerada
    // é consultada; autorizada, o DANFCe dela sai; sem autorização, a
    // substituta em contingência é oferecida de novo.
    void RetomaSubstitutasNaoGeradas(const QString& titulo);

    int FModelo = 65;
    std::shared_ptr<INF> FNF;
    // A nota gravada na transação da venda (GeraDaVendaNaTransacao), à
    // espera de EmiteDaVenda.
    struct TNFDaVenda {
        bool Tentada = false;
        int Venda = 0;
        int ID = 0;
        std::shared_ptr<INF> Nota;
        std::shared_ptr<TDadosNF> Lidos;
        std::function<void()> Depois;
        QString Erro;
        // Os avisos da geração, guardados enquanto a transação da venda
        // segurava as linhas; mostrados depois da confirmação.
        std::vector<TMensagemGuardada> Avisos;
    } FDaVenda;
    // A nota da venda já gravada não pôde ser gerada: o operador lê que a
    // venda está gravada e o que acontece com a nota (a NFC-e fica marcada
    // para a emissão oferecida na partida). Sempre false.
    bool NotaDaVendaNaoGerada(int idVenda, int modelo, const QString& documento, const QString& erro, bool conflito);
    // Configurações que a classe lê (dados da empresa, emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
};

namespace {

// O DANFCe de uma NFC-e "a entregar": uma marca nesta máquina (a estação que
// atende o consumidor) posta antes de a nota ir à SEFAZ ou ser assinada em
// contingência e tirada quando a nota termina (autorizada, em contingência,
// rejeitada, cancelada ou inutilizada). Uma marca que sobra é de um programa
// que parou no meio (queda, fechado à força), ou de uma nota ainda sem
// desfecho: a partida retoma a nota e oferece o DANFCe.
QString PastaDANFCeAEntregar()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/a-entregar"));
}

QString MarcaDANFCe(int idNF)
{
    return QDir(PastaDANFCeAEntregar()).filePath(QString::number(idNF));
}

void PoeMarcaDANFCe(int idNF)
{
    if (idNF <= 0) return;
    // A marca não gravada vai para o log: a nota sem desfecho é retomada na
    // partida pelo banco, mas o DANFCe de uma nota que terminar depois de uma
    // queda não seria oferecido.
    QString falha;
    if (!QDir().mkpath(PastaDANFCeAEntregar())) {
        falha = QStringLiteral("a pasta %1 não pôde ser criada").arg(PastaDANFCeAEntregar());
    } else {
        QFile marca(MarcaDANFCe(idNF));
        if (!marca.open(QIODevice::WriteOnly) || marca.write(QByteArray::number(idNF)) < 0 || !marca.flush())
            falha = marca.errorString();
        marca.close();
        if (falha.isEmpty() && marca.error() != QFileDevice::NoError) falha = marca.errorString();
    }
    if (!falha.isEmpty())
        RegistraErrosLog(QStringLiteral("DANFCe a entregar"),
                         QStringLiteral("A marca do DANFCe da NF %1 não foi gravada: %2").arg(idNF).arg(falha));
}

void TiraMarcaDANFCe(int idNF)
{
    if (idNF > 0) QFile::remove(MarcaDANFCe(idNF));
}

// A nota ainda não terminou: uma versão dela saiu fora da contingência e
// segue sem desfecho (a SEFAZ pode tê-la), ou o banco não pôde dizer.
bool NotaSemDesfecho(int idNF)
{
    try {
        return NFAguardandoConfirmacao(idNF);
    } catch (const std::exception&) {
        return true;
    }
}

// A marca enquanto o fluxo roda, posta só pela estação dona da nota: sai no
// fim dele quando a nota terminou (o que não deu certo já foi dito ao
// usuário); a nota sem desfecho a guarda para a partida, e uma parada no
// meio também. Quando outra operação tinha a nota (outra estação, o envio em
// segundo plano), esta não a teve: a marca posta agora sai (a de antes fica).
class TDANFCeAEntregar {
public:
    TDANFCeAEntregar(int idNF, bool daqui) : m_id(daqui ? idNF : 0)
    {
        if (m_id <= 0) return;
        m_existia = QFile::exists(MarcaDANFCe(m_id));
        PoeMarcaDANFCe(m_id);
    }
    // A resposta da transmissão: diz se a nota foi tomada e, lido na
    // transação que gravou a resposta, se ela segue sem desfecho.
    void Resposta(const TRetornoNF& retorno)
    {
        m_ocupada = retorno.Ocupada;
        m_semDesfecho = retorno.SemDesfecho;
    }
    ~TDANFCeAEntregar()
    {
        if (m_id <= 0) return;
        if (m_ocupada) {
            if (!m_existia) TiraMarcaDANFCe(m_id);
            return;
        }
        const bool semDesfecho = m_semDesfecho >= 0 ? m_semDesfecho == 1 : NotaSemDesfecho(m_id);
        if (!semDesfecho) TiraMarcaDANFCe(m_id);
    }
    TDANFCeAEntregar(const TDANFCeAEntregar&) = delete;
    TDANFCeAEntregar& operator=(const TDANFCeAEntregar&) = delete;

private:
    int m_id;
    bool m_existia = false;
    bool m_ocupada = false;
    int m_semDesfecho = -1;
};

// A venda fechada no caixa cuja NFC-e não pôde ser gerada (a numeração presa
// por outra estação além das esperas, um erro de leitura): uma marca nesta
// máquina, com o CPF/CNPJ digitado no caixa dentro, até a venda ter a nota. A
// partida oferece a emissão dela em contingência.
QString PastaVendasSemNFCe()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/vendas-sem-nfce"));
}

void PoeMarcaVendaSemNFCe(int idVenda, const QString& documento)
{
    if (idVenda <= 0 || !QDir().mkpath(PastaVendasSemNFCe())) return;
    QFile marca(QDir(PastaVendasSemNFCe()).filePath(QString::number(idVenda)));
    if (marca.open(QIODevice::WriteOnly)) marca.write(Tools->LimpaDoc(documento).toUtf8());
}

void TiraMarcaVendaSemNFCe(int idVenda)
{
    if (idVenda > 0) QFile::remove(QDir(PastaVendasSemNFCe()).filePath(QString::number(idVenda)));
}

// O que a própria venda precisa corrigir antes de ter a nota (vazio também
// com o banco fora do ar: quem chama segue como antes).
QString RecusaDaVenda(int idVenda)
{
    try {
        return RecusaDaVendaPagaAMais(idVenda);
    } catch (const std::exception&) {
        return QString();
    }
}

// As vendas marcadas (ID -> documento do consumidor), em ordem.
std::vector<std::pair<int, QString>> MarcasVendasSemNFCe()
{
    std::vector<std::pair<int, QString>> vendas;
    const QDir pasta(PastaVendasSemNFCe());
    for (const QString& n : pasta.entryList(QDir::Files, QDir::Name)) {
        bool ok = false;
        const int id = n.toInt(&ok);
        if (!ok || id <= 0) continue;
        QFile f(pasta.filePath(n));
        const QString documento = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        vendas.emplace_back(id, documento);
    }
    std::sort(vendas.begin(), vendas.end());
    return vendas;
}

// Os IDs das NF marcadas numa pasta de marcas (um arquivo vazio por NF,
// com o ID como nome), em ordem.
std::vector<int> IdsDasMarcas(const QString& pasta)
{
    std::vector<int> ids;
    for (const QString& n : QDir(pasta).entryList(QDir::Files, QDir::Name)) {
        bool ok = false;
        const int id = n.toInt(&ok);
        if (ok && id > 0) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> MarcasDANFCe()
{
    return IdsDasMarcas(PastaDANFCeAEntregar());
}

} // namespace

bool TNFController::Transmite(int id)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    return TransmiteLida(nf);
}

bool TNFController::TransmiteLida(const std::shared_ptr<INF>& nf, std::shared_ptr<TDadosNF> lidos, int vendaBalcao,
                                 const TNFInterrompida* retomada)
{
    const bool balcao = vendaBalcao > 0;
    const QString titulo = QStringLiteral("Emissão da NF");
    if (!nf || nf->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("NF não encontrada!"));
        return false;
    }
    const int id = nf->GetID();
    // A nota da venda do caixa é desta estação (acabou de ser feita aqui); a
    // retomada já sabe de quem é; as outras, o banco diz (a de antes de as
    // notas terem dona conta como desta, como sempre foi).
    const bool daqui = balcao || (retomada ? retomada->DestaEstacao : DonoDaNF(id) != TDonoNF::OutraEstacao);
    TDANFCeAEntregar aEntregar(nf->GetMODELO() == 65 ? id : 0, daqui);
    // Na retomada, cada aviso começa pela nota e pela venda dela.
    const auto Contexto = [&](const QString& texto) {
        if (!retomada) return texto;
        const QString nota = QStringLiteral("%1 nº %2").arg(nf->GetMODELO() == 65 ? QStringLiteral("NFC-e")
                                                                                  : QStringLiteral("NF-e"))
                                 .arg(nf->GetNNF());
        const QString cabeca =
            retomada->IDVenda > 0
                ? QStringLiteral("A %1 da venda nº %2 foi enviada antes e ficou sem desfecho; retomada agora:")
                      .arg(nota)
                      .arg(retomada->IDVenda)
                : QStringLiteral("A %1 foi enviada antes e ficou sem desfecho; retomada agora:").arg(nota);
        return Linhas({cabeca, QString(), texto});
    };

    // Versão sem desfecho ou guardada em contingência: a leitura feita na
    // gravação da nota já diz (sem outra transação); sem ela, o banco.
    std::optional<bool> pendenteLido;
    if (lidos && Ponte()) pendenteLido = Ponte()->EnvioPendenteNaLeitura(*lidos);
    bool pendente = nf->GetMODELO() == 65 && (pendenteLido ? *pendenteLido : NFComEnvioPendente(id));

    // NFC-e: o consumidor (não na que já foi assinada e aguarda desfecho:
    // ela vai como está).
    if (nf->GetMODELO() == 65 && !pendente) {
        QString doc = Tools->LimpaDoc(nf->GetDEST_CNPJCPF());
        QString nome;
        bool grava = false;
        if (doc.isEmpty()) {
            QString digitado;
            if (Tools->InputDoc(QStringLiteral("CPF do consumidor"), digitado, false, false) &&
                !Tools->LimpaDoc(digitado).isEmpty()) {
                doc = Tools->LimpaDoc(digitado);
                Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
                grava = true;
            }
        } else if (nf->GetID_CLIENTE() <= 1 && nf->GetSITUACAO() == snRascunho) {
            Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
            grava = true;
        }
        // O CPF gravado muda a nota: a leitura da gravação não vale mais.
        if (grava) lidos.reset();
        if (grava && !NovoNFModel()->gravaDestinatario(id, doc, nome)) {
            Tools->Erro(titulo, Linhas({QStringLiteral("Não foi possível gravar o CPF do consumidor nesta NF."),
                                        QStringLiteral("A emissão foi cancelada — confira a situação da nota e tente de novo.")}));
            return false;
        }
    }

    // NF-e de ajuste sem documento referenciado.
    if (nf->GetFINNFE() == 3) {
        QStandardItemModel refs;
        NovoNFRefModel()->get(refs, id);
        if (refs.rowCount() == 0 &&
            !Tools->Confirma(titulo, Linhas({QStringLiteral("Esta NF-e é de AJUSTE e não tem documento referenciado."),
                                             QStringLiteral("A SEFAZ autoriza assim, mas a escrituração pede a nota de origem."),
                                             QString(), QStringLiteral("Transmitir mesmo assim?")})))
            return false;
    }

    // Contingência ligada na configuração: a NFC-e que ainda não foi à SEFAZ
    // sai assinada offline na hora (a que já tem versão enviada ou guardada
    // segue pela transmissão, que manda o mesmo texto).
    const bool nfce = nf->GetMODELO() == 65;
    // A versão da contingência que uma consulta deu como recusada por a SEFAZ
    // ainda não a ter (217) volta para a fila: é o texto do DANFCe entregue.
    if (nfce && nf->GetTPEMIS() == 9) {
        VoltaContingenciaNaoRecebida(id);
        pendente = NFComEnvioPendente(id);
    }
    if (nfce && Config && Config->GetNFContingencia() && !pendente) return EmiteEmContingencia(id, titulo, daqui);

    TRetornoNF retorno;
    bool autorizada = false;
    {
        TCarregando carregando(QStringLiteral("Transmitindo a NF para a SEFAZ..."));
        if (!Ponte()) retorno.xMotivo = SemPonte;
        else if (balcao && nfce)
            autorizada = Ponte()->TransmiteNFNoPrazo(id, std::move(lidos), PrazoBalcaoMs(Config ? Config->GetNFCePrazoBalcao() : IConfigFiscal::PrazoBalcaoPadrao), retorno);
        else autorizada = lidos ? Ponte()->TransmiteNFLida(id, std::move(lidos), retorno)
                                : Ponte()->TransmiteNF(id, retorno);
    }
    aEntregar.Resposta(retorno);
    if (autorizada) {
        ExportaAutomatico(id, nf->GetMODELO());
        // O DANFCe sai só na estação dona da nota, onde o consumidor está.
        if (daqui) Imprime(id, 0);
        else if (!retomada)
            Tools->Sucesso(QStringLiteral("A NF nº %1 foi AUTORIZADA. Ela é de outra estação, que entrega o documento "
                                          "ao consumidor; para imprimi-lo aqui, use Imprimir.")
                               .arg(nf->GetNNF()));
        return true;
    }
    // Retomada de outra estação: o desfecho fica gravado; o caixa dela
    // resolve o resto.
    if (retomada && !daqui) return false;
    if (retorno.EmContingencia) {
        // A versão da contingência não saiu de novo: continua na fila.
        Tools->Aviso(titulo, Contexto(retorno.xMotivo));
        return false;
    }
    // Nada saiu da máquina: a SEFAZ não tem a nota, e a venda não espera por
    // ela — o consumidor leva o DANFCe da contingência.
    // (108 e 109: a SEFAZ respondeu que o serviço está parado e não recebeu a nota.)
    // Sim é o padrão: o Enter por hábito não manda o cliente embora sem documento.
    const bool naoRecebida = retorno.NaoEnviada || retorno.cStat == 108 || retorno.cStat == 109;
    if (nfce && naoRecebida && !retorno.TalvezAutorizada &&
        Tools->ConfirmaSim(titulo, Linhas({retorno.cStat > 0 ? QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo)
                                                             : retorno.xMotivo,
                                           QString(), QStringLiteral("Emitir esta NFC-e em CONTINGÊNCIA OFFLINE?"),
                                           QStringLiteral("O DANFCe sai agora para o consumidor, e o programa transmite a "
                                                          "nota sozinho quando a comunicação com a SEFAZ voltar.")})))
        return EmiteEmContingencia(id, titulo, daqui);
    // No caixa, sem desfecho no prazo: a nota pode ter chegado à SEFAZ, então
    // não é assinada de novo com o mesmo número. A venda sai numa NFC-e nova.
    if (nfce && balcao && retorno.TalvezAutorizada) {
        // A nota segue com a posse desta estação (gravada, sem transação
        // aberta) enquanto o operador lê a pergunta e até a substituta estar
        // registrada: nenhuma outra estação a consulta nem a toma no meio da
        // venda. A posse sai em qualquer saída daqui.
        const TPosseNoProcesso nesteProcesso(id);
        struct TSoltaPosse {
            int id;
            ~TSoltaPosse()
            {
                try {
                    SoltaPosseNF(id);
                } catch (const std::exception& e) {
                    // A posse vence no prazo; a próxima ação a retoma.
                    RegistraErrosLog(QStringLiteral("Emissão da NF"), TextoErro(e));
                }
            }
        } soltaPosse{id};
        if (Tools->ConfirmaSim(titulo,
                               Linhas({retorno.xMotivo, QString(),
                                       QStringLiteral("Emitir a venda em CONTINGÊNCIA OFFLINE com o PRÓXIMO número?"),
                                       QStringLiteral("O DANFCe sai agora para o consumidor. A NFC-e nº %1 fica com o "
                                                      "programa: ele a consulta na SEFAZ e, se ela tiver sido "
                                                      "autorizada, a cancela por substituição; se não, inutiliza o "
                                                      "número.")
                                           .arg(nf->GetNNF())})))
            return SubstituiEmContingencia(nf, vendaBalcao, titulo);
    }

    if (retorno.cStat == 206) {
        const QString pergunta = Linhas(
            {QStringLiteral("A SEFAZ recusou: cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo), QString(),
             QStringLiteral("A numeração %1 (série %2) já está INUTILIZADA na SEFAZ e não pode mais ser usada.")
                 .arg(nf->GetNNF())
                 .arg(nf->GetSERIE().trimmed()),
             QString(), QStringLiteral("Marcar esta NF como INUTILIZADA (cStat 102)?"),
             QStringLiteral("Responda NÃO para deixá-la REJEITADA e trocar a série antes de transmitir de novo.")});
        if (Tools->Confirma(titulo, pergunta)) {
            if (NovoNFModel()->marcaInutilizada(id, 102, QString(),
                                                QStringLiteral("Numeracao ja inutilizada na SEFAZ - ") + retorno.xMotivo))
                Tools->Sucesso(QStringLiteral("NF marcada como INUTILIZADA (cStat 102)."));
            else
                Tools->Aviso(titulo, QStringLiteral("Não foi possível marcar a NF como inutilizada."));
        }
    } else if (retorno.cStat > 0) {
        Tools->Erro(titulo, Contexto(QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo)));
    } else if (retorno.Chave.trimmed().isEmpty()) {
        // Nada foi enviado: o motivo fica no rascunho (a lista de vendas e a
        // próxima partida dizem por que a nota não saiu).
        AnotaRecusaNoRascunho(id, retorno.xMotivo);
        Tools->Aviso(titulo, Contexto(retorno.xMotivo));
    } else if (retorno.TalvezAutorizada) {
        // A nota pode estar autorizada: corrigir e mandar de novo criaria outra
        // versão do mesmo número. Primeiro a consulta.
        Tools->Erro(titulo,
                    Contexto(Linhas({retorno.xMotivo, QString(),
                                     QStringLiteral("Não altere a NF: use Consultar nela assim que a internet voltar. "
                                                    "A consulta mostra se a SEFAZ a autorizou.")})));
    } else {
        Tools->Erro(titulo,
                    Linhas({Contexto(retorno.xMotivo), QString(),
                            QStringLiteral("A NF NÃO foi transmitida e voltou para REJEITADA — dá para corrigir e "
                                           "transmitir de novo."),
                            QStringLiteral("Confira a internet antes de tentar. Se o erro se repetir, avise o suporte.")}));
    }
    return false;
}

bool TNFController::EmiteEmContingencia(int id, const QString& titulo, bool daqui)
{
    TDANFCeAEntregar aEntregar(id, daqui);
    TRetornoNF retorno;
    bool guardada = false;
    {
        TCarregando carregando(QStringLiteral("Emitindo a NFC-e em contingência..."));
        if (Ponte()) guardada = Ponte()->EmiteContingenciaNF(id, retorno);
        else retorno.xMotivo = SemPonte;
    }
    aEntregar.Resposta(retorno);
    if (!guardada) {
        AnotaRecusaNoRascunho(id, retorno.xMotivo);
        Tools->Erro(titulo, Linhas({QStringLiteral("A NFC-e NÃO foi emitida em contingência:"), retorno.xMotivo}));
        return false;
    }
    Imprime(id, 0);
    return true;
}

namespace {

// A venda do caixa cuja NFC-e substituta não pôde ser gerada: uma marca nesta
// máquina com o ID da primeira NFC-e (a que ficou sem desfecho), até a venda
// ter o documento do consumidor. A partida a consulta e, sem autorização,
// oferece a substituta de novo.
QString PastaSubstitutasNaoGeradas()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/substitutas-nao-geradas"));
}

bool PoeMarcaSubstitutaNaoGerada(int idPrimeira)
{
    if (idPrimeira <= 0 || !QDir().mkpath(PastaSubstitutasNaoGeradas())) return false;
    QFile marca(QDir(PastaSubstitutasNaoGeradas()).filePath(QString::number(idPrimeira)));
    return marca.open(QIODevice::WriteOnly) && marca.flush();
}

void TiraMarcaSubstitutaNaoGerada(int idPrimeira)
{
    if (idPrimeira > 0) QFile::remove(QDir(PastaSubstitutasNaoGeradas()).filePath(QString::number(idPrimeira)));
}

std::vector<int> MarcasSubstitutasNaoGeradas()
{
    return IdsDasMarcas(PastaSubstitutasNaoGeradas());
}

} // namespace

bool TNFController::SubstituiEmContingencia(const std::shared_ptr<INF>& nf, int idVenda, const QString& titulo)
{
    // O consumidor da primeira vai na nova (o CPF digitado e o nome).
    std::shared_ptr<INF> primeira;
    NovoNFModel()->find(nf->GetID(), primeira);
    const QString documento = primeira && primeira->GetID() > 0 ? primeira->GetDEST_CNPJCPF() : nf->GetDEST_CNPJCPF();
    const QString nome = primeira && primeira->GetID() > 0 ? primeira->GetDEST_XNOME().trimmed() : QString();
    // Outra estação com a numeração presa: a geração espera por ela (o mesmo
    // prazo da nota da venda) e, vencido o prazo, a pergunta de tentar de
    // novo vem sem nenhuma transação aberta.
    int idNova = 0;
    for (;;) {
        QString erro;
        bool conflito = false;
        bool gerada = false;
        try {
            gerada = NovoNFVendaModel()->geraSubstituta(idVenda, nf->GetID(), idNova, documento) && idNova > 0;
        } catch (const std::exception& e) {
            erro = TextoErro(e);
            conflito = TQuorDB::ConflitoDeBloqueio(e);
            idNova = 0;
        }
        if (gerada) break;
        if (conflito &&
            Tools->ConfirmaSim(titulo, Linhas({QStringLiteral("A venda nº %1 está GRAVADA, mas a NFC-e substituta "
                                                              "ainda não foi gerada: a numeração das notas esteve "
                                                              "presa por outra estação durante toda a espera.")
                                                   .arg(idVenda),
                                               QString(), QStringLiteral("Tentar gerar a NFC-e substituta de novo agora?")})))
            continue;
        return SubstitutaNaoGerada(nf, idVenda, titulo, erro, conflito);
    }
    TiraMarcaSubstitutaNaoGerada(nf->GetID());
    if (!nome.isEmpty() && !Tools->LimpaDoc(documento).isEmpty()) NovoNFModel()->gravaDestinatario(idNova, documento, nome);
    return EmiteEmContingencia(idNova, titulo);
}

bool TNFController::SubstitutaNaoGerada(const std::shared_ptr<INF>& primeira, int idVenda, const QString& titulo,
                                        const QString& erro, bool conflito)
{
    const int numero = primeira->GetNNF();
    QStringList linhas{QStringLiteral("A venda nº %1 está GRAVADA, mas a NFC-e substituta NÃO foi gerada, e o DANFCe "
                                      "não saiu.")
                           .arg(idVenda)};
    if (conflito) linhas << QStringLiteral("Outra estação ficou com a numeração das notas presa além da espera.");
    linhas << QString()
           << QStringLiteral("A NFC-e nº %1 desta venda foi enviada e a SEFAZ não respondeu: ela pode ter sido "
                             "autorizada. Ela NÃO é enviada de novo; a consulta dela diz o que houve.")
                  .arg(numero);
    if (PoeMarcaSubstitutaNaoGerada(primeira->GetID())) {
        linhas << QStringLiteral("Ao abrir o programa de novo nesta estação, a NFC-e nº %1 é consultada: autorizada, "
                                 "o DANFCe dela sai; senão, a emissão em CONTINGÊNCIA OFFLINE com o próximo número "
                                 "é oferecida de novo.")
                      .arg(numero);
    } else {
        TQuorDB log;
        log.GravaLog(QStringLiteral("SubstitutaNaoGerada"),
                     QStringLiteral("Marca da venda %1 (NFC-e %2) não gravada em %3")
                         .arg(idVenda)
                         .arg(primeira->GetID())
                         .arg(PastaSubstitutasNaoGeradas()));
    }
    linhas << QStringLiteral("Agora: use Consultar na NFC-e nº %1 (lista de NFC-e) quando a comunicação com a SEFAZ "
                             "voltar; autorizada, imprima o DANFCe dela para o consumidor.")
                  .arg(numero);
    // A linha presa já está dita em português; o texto do erro só serve para
    // as outras falhas.
    if (!erro.isEmpty() && !conflito) linhas << QStringLiteral("Erro: ") + erro;
    Tools->Erro(titulo, Linhas(linhas));
    return false;
}

void TNFController::RetomaSubstitutasNaoGeradas(const QString& titulo)
{
    for (const int id : MarcasSubstitutasNaoGeradas()) {
        std::shared_ptr<INF> nf;
        int idVenda = 0, idDaVenda = 0, modeloDaVenda = 0, numeroDaVenda = 0;
        QDate dataDaVenda;
        try {
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT COALESCE(ID_VENDA, 0) FROM NF WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            idVenda = db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
            db.Query.Close();
            // A venda já tem outra nota (a substituta saiu depois, por outro
            // caminho): o documento do consumidor é o dela.
            if (idVenda > 0 &&
                VendaVinculadaNoBanco(&db, idVenda, idDaVenda, modeloDaVenda, numeroDaVenda, dataDaVenda) &&
                idDaVenda != id)
                idVenda = 0;
            DesfazTransacao(db);
            NovoNFModel()->find(id, nf);
        } catch (const std::exception&) {
            return; // o banco fora do ar: as marcas ficam para a próxima partida
        }
        if (!nf || nf->GetID() != id || nf->GetMODELO() != 65 || idVenda <= 0) {
            TiraMarcaSubstitutaNaoGerada(id);
            continue;
        }
        // Sem desfecho gravado: a consulta (a nota pode ter sido autorizada).
        // (A caixa da consulta não aparece: a pergunta abaixo diz o que
        // acontece com a nota.)
        if (nf->GetSITUACAO() != snAutorizada && NFComEnvioPendente(id)) {
            ConsultaNF(id, false);
            NovoNFModel()->find(id, nf);
        }
        if (nf->GetSITUACAO() == snAutorizada) {
            TiraMarcaSubstitutaNaoGerada(id);
            // O DANFCe desta nota é oferecido aqui, uma vez só: a marca dele
            // (da entrega interrompida no fechamento) sai junto.
            TiraMarcaDANFCe(id);
            if (Tools->ConfirmaSim(titulo, Linhas({QStringLiteral("A NFC-e nº %1 da venda nº %2 foi AUTORIZADA, e o "
                                                                  "consumidor ainda não recebeu o DANFCe dela.")
                                                       .arg(nf->GetNNF())
                                                       .arg(idVenda),
                                                   QString(), QStringLiteral("Imprimir o DANFCe agora?")})))
                Imprime(id, 0);
            continue;
        }
        // Terminada de outro jeito (cancelada, denegada, inutilizada): a venda
        // segue pela lista de vendas.
        if (nf->GetSITUACAO() != snRascunho && nf->GetSITUACAO() != snRejeitada &&
            nf->GetSITUACAO() != snTransmitindo) {
            TiraMarcaSubstitutaNaoGerada(id);
            continue;
        }
        if (!Tools->ConfirmaSim(
                titulo,
                Linhas({QStringLiteral("A venda nº %1 foi fechada sem documento para o consumidor: a NFC-e nº %2 dela "
                                       "ficou sem resposta da SEFAZ, e a substituta não pôde ser gerada.")
                            .arg(idVenda)
                            .arg(nf->GetNNF()),
                        QString(), QStringLiteral("Emitir a venda em CONTINGÊNCIA OFFLINE com o PRÓXIMO número?"),
                        QStringLiteral("O DANFCe sai agora. A NFC-e nº %1 fica com o programa: ele a consulta na SEFAZ "
                                       "e, se ela tiver sido autorizada, a cancela por substituição; se não, inutiliza "
                                       "o número. Responda NÃO para decidir depois (a pergunta volta na próxima "
                                       "partida).")
                            .arg(nf->GetNNF())})))
            continue;
        SubstituiEmContingencia(nf, idVenda, titulo);
    }
}

void TNFController::ExportaAutomatico(int id, int modelo)
{
    const QString pasta = Config ? Config->GetNFLocalExportXML().trimmed() : QString();
    if (pasta.isEmpty()) return;
    const QString modelos = QStringLiteral(",") + Config->GetNFLocalExportModelos().trimmed() + QStringLiteral(",");
    if (!modelos.contains(QStringLiteral(",%1,").arg(modelo))) return;
    QString problema;
    {
        TCarregando carregando(QStringLiteral("Exportando o XML e o PDF da NF..."));
        try {
            if (!QDir().mkpath(pasta)) {
                problema = QStringLiteral("Não foi possível usar a pasta: ") + pasta;
            } else {
                QString mensagem;
                if (!Ponte()) problema = SemPonte;
                else if (!Ponte()->ExportaNF(id, pasta, mensagem)) problema = mensagem;
            }
        } catch (...) {
            problema = TextoDaExcecao(std::current_exception());
        }
    }
    if (!problema.isEmpty())
        Tools->Aviso(QStringLiteral("Exportação automática"),
                     Linhas({QStringLiteral("A NF foi AUTORIZADA normalmente, mas a cópia automática do XML/PDF não saiu:"),
                             problema, QString(),
                             QStringLiteral("Confira a pasta da exportação automática na aba Fiscal da Configuração.")}));
}

bool TNFController::Imprime(int id, int formato)
{
    return OperaOuAvisa(QStringLiteral("Impressão da NF"), [=](QString& mensagem) {
        return Ponte() && Ponte()->ImprimeNF(id, formato, mensagem);
    });
}

bool TNFController::Consulta(int id)
{
    return ConsultaNF(id, true);
}

bool TNFController::ConsultaNF(int id, bool mostraDesfecho)
{
    TRetornoNF retorno;
    QString mensagem;
    TDesfechoConsulta desfecho;
    desfecho.Respondeu = OperaComCarregando(Carregando(), QStringLiteral("Consultando a NF na SEFAZ..."), mensagem,
                                            [&](QString& m) { return Ponte() && Ponte()->ConsultaNF(id, retorno, m); });
    desfecho.Gravar = (retorno.Situacao >= snAutorizada && retorno.Situacao <= snDenegada) ||
                      retorno.Situacao == snOutroConteudo;
    // Sem arquivo (outra assinatura na SEFAZ) é um aviso, não um sucesso.
    desfecho.Sucesso = retorno.Situacao == snAutorizada && !retorno.SemArquivo;
    desfecho.Documento = QStringLiteral("a NF");
    if (!mostraDesfecho && desfecho.Respondeu) return !desfecho.Gravar || NovoNFModel()->gravaConsulta(id, retorno);
    return MostraDesfechoConsulta(QStringLiteral("Consulta da NF"), mensagem, desfecho,
                                  [&] { return NovoNFModel()->gravaConsulta(id, retorno); });
}

bool TNFController::GeraDaVendaNaTransacao(TQuorDB& db, int idVenda, int modelo, const QString& documento)
{
    FDaVenda = {};
    FDaVenda.Tentada = true;
    FDaVenda.Venda = idVenda;
    TNFDaVenda& g = FDaVenda;
    TLeituraNaGravacaoNF leitura;
    if (modelo == 65)
        leitura = [&g](TQuorDB& d, int id) {
            if (Ponte()) g.Lidos = Ponte()->LeNFParaTransmitir(d, id);
        };
    // A transação da venda segura o contador de notas e o estoque: nenhum
    // aviso abre janela aqui dentro; eles aparecem depois da confirmação.
    TMensagensGuardadas guardadas;
    try {
        const bool gerada =
            NovoNFVendaModel()->geraNaTransacao(db, idVenda, modelo, g.ID, documento, &g.Nota, leitura, g.Depois);
        g.Avisos = guardadas.Solta();
        if (gerada) return true;
    } catch (const std::exception& e) {
        // Outra estação com uma linha presa: quem fecha a venda repete o
        // fechamento inteiro (os avisos desta tentativa não valem mais); se
        // ele acabar fechando a venda sem a nota, EmiteDaVenda a gera depois,
        // na transação própria.
        if (TQuorDB::ConflitoDeBloqueio(e)) {
            guardadas.Solta();
            FDaVenda = {};
            throw;
        }
        // Mostrado depois, com a venda já gravada (a transação dela não
        // fica aberta esperando o usuário).
        g.Avisos = guardadas.Solta();
        g.Erro = TextoErro(e);
    }
    g.ID = 0;
    return false;
}

bool TNFController::EmiteDaVenda(int idVenda, int modelo, const QString& documento)
{
    int idNF = 0;
    std::shared_ptr<INF> nf;
    // A NFC-e vai à SEFAZ logo a seguir: o que a ponte precisa dela é lido
    // na transação que a grava.
    std::shared_ptr<TDadosNF> lidos;
    // Tentada na transação da venda: gravada com ela (já confirmada), ou não
    // gerada (a venda foi gravada de novo sozinha, com outro número).
    if (FDaVenda.Tentada && (FDaVenda.ID <= 0 || FDaVenda.Venda == idVenda)) {
        TNFDaVenda g = std::exchange(FDaVenda, {});
        MostraMensagensGuardadas(g.Avisos);
        if (g.ID <= 0) return NotaDaVendaNaoGerada(idVenda, modelo, documento, g.Erro, false);
        if (g.Depois) g.Depois();
        idNF = g.ID;
        nf = std::move(g.Nota);
        lidos = std::move(g.Lidos);
    } else {
        TLeituraNaGravacaoNF leitura;
        if (modelo == 65)
            leitura = [&lidos](TQuorDB& db, int id) {
                if (Ponte()) lidos = Ponte()->LeNFParaTransmitir(db, id);
            };
        // A venda já está gravada: a falha da nota (outra estação ainda com o
        // contador preso, um erro de leitura) é dita como tal, nunca como um
        // erro da venda. Uma linha presa pode ser tentada de novo, com a
        // pergunta feita sem nenhuma transação aberta.
        for (;;) {
            QString erro;
            bool conflito = false;
            bool gerada = false;
            try {
                gerada = NovoNFVendaModel()->gera(idVenda, modelo, idNF, documento, &nf, leitura);
            } catch (const std::exception& e) {
                erro = TextoErro(e);
                conflito = TQuorDB::ConflitoDeBloqueio(e);
                idNF = 0;
            }
            if (gerada) break;
            // Venda sem itens: a nota ficou em rascunho, já avisado.
            if (idNF > 0) return false;
            if (conflito &&
                Tools->ConfirmaSim(QStringLiteral("Emissão da NF"),
                                   Linhas({QStringLiteral("A venda nº %1 está GRAVADA.").arg(idVenda),
                                           QStringLiteral("A NF dela ainda não foi gerada: outra estação está com a "
                                                          "numeração das notas presa."),
                                           QString(), QStringLiteral("Tentar gerar a NF de novo agora?")})))
                continue;
            return NotaDaVendaNaoGerada(idVenda, modelo, documento, erro, conflito);
        }
    }
    if (modelo == 55) {
        Modo(2).ID(idNF).Modelo(55).AbreCadastro();
        return true;
    }
    // A NF acabou de ser gravada e lida na mesma transação.
    return TransmiteLida(nf, std::move(lidos), idVenda);
}

bool TNFController::NotaDaVendaNaoGerada(int idVenda, int modelo, const QString& documento, const QString& erro,
                                        bool conflito)
{
    // A venda paga a mais já ouviu o que fazer: a nota dela só sai depois
    // do estorno, e a partida não a oferece em contingência.
    if (!conflito && erro.isEmpty() && !RecusaDaVenda(idVenda).isEmpty()) return false;
    const QString titulo = QStringLiteral("Emissão da NF");
    QStringList linhas{
        QStringLiteral("A venda %1 foi gravada, mas a NF dela não foi gerada: a venda continua sem NF.").arg(idVenda)};
    if (conflito) linhas << QStringLiteral("Outra estação ficou com a numeração das notas presa além da espera.");
    if (modelo == 65) {
        PoeMarcaVendaSemNFCe(idVenda, documento);
        linhas << QStringLiteral("O consumidor ainda não recebeu documento: ao abrir o programa de novo nesta "
                                 "estação, a emissão desta NFC-e em CONTINGÊNCIA OFFLINE é oferecida (o DANFCe sai "
                                 "na hora); ou gere a nota pela lista de vendas.");
    } else {
        linhas << QStringLiteral("Gere a nota pela lista de vendas.");
    }
    // A linha presa já está dita em português; o texto do banco só serve
    // para as outras falhas.
    if (!erro.isEmpty() && !conflito) linhas << QStringLiteral("Erro: ") + erro;
    // Sem erro, o motivo (um item recusado, a venda sem itens) já foi avisado.
    if (!erro.isEmpty() || modelo == 65) Tools->Erro(titulo, Linhas(linhas));
    return false;
}

bool TNFController::RecusaComVersaoAberta(const INF& nf, const QString& titulo, const QString& acao)
{
    const int id = nf.GetID();
    // Substituída na venda: ela não vai mais à SEFAZ; o programa decide
    // entre o cancelamento por substituição e a inutilização do número.
    int substituta = 0;
    if (NFSubstituidaPendente(id, substituta)) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("A NFC-e nº %1 foi enviada à SEFAZ e ficou sem resposta: ela pode "
                                                    "estar AUTORIZADA, e por isso não pode ser %2.")
                                         .arg(nf.GetNNF())
                                         .arg(acao),
                                     QString(), TextoNFSubstituida(substituta)}));
        return true;
    }
    if (NFAguardandoConfirmacao(id)) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("A NF nº %1 foi ENVIADA à SEFAZ e aguarda a confirmação: a resposta não "
                                            "chegou, e ela pode estar AUTORIZADA.")
                                 .arg(nf.GetNNF()),
                             QString(),
                             QStringLiteral("Por isso ela não pode ser %1 agora: o número dela pode estar usado na "
                                            "SEFAZ.")
                                 .arg(acao),
                             QStringLiteral("Use Consultar: a consulta mostra se a SEFAZ a autorizou. Se a SEFAZ não "
                                            "a tiver, Transmitir manda o MESMO documento de novo.")}));
        return true;
    }
    if (NFComEnvioPendente(id)) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("A NFC-e nº %1 foi emitida em CONTINGÊNCIA e o DANFCe já está com o "
                                            "consumidor: ela aguarda a transmissão, que o programa faz sozinho.")
                                 .arg(nf.GetNNF()),
                             QString(),
                             QStringLiteral("Por isso ela não pode ser %1: o número dela está usado. Se a venda não "
                                            "valer, cancele a nota depois de autorizada.")
                                 .arg(acao)}));
        return true;
    }
    return false;
}

std::shared_ptr<INF> TNFController::Carrega(int id, const QString& titulo)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    if (nf->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("NF não encontrada!"));
        return nullptr;
    }
    return nf;
}

bool TNFController::Cancela(int id)
{
    const QString titulo = QStringLiteral("Cancelamento da NF");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    const QString idade = IdadeDaAutorizacao(
        nf->GetDATA_AUTORIZACAO(), [this] { return AgoraNaUF(Config->GetUF()); }, QStringLiteral("Autorizada"));
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Cancelar a NF nº %1 na SEFAZ?").arg(nf->GetNNF()), idade, QString(),
                                         QStringLiteral("O cancelamento é DEFINITIVO e a venda ficará sem nota.")})))
        return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa do cancelamento"), justificativa))
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Cancelando a NF na SEFAZ..."));
        if (Ponte()) ok = Ponte()->CancelaNF(id, justificativa, mensagem);
        if (ok) {
            NovoNFModel()->desvinculaVenda(id);
            try {
                TRetornoNF retorno;
                QString msgConsulta;
                if (Ponte()->ConsultaNF(id, retorno, msgConsulta) && retorno.Situacao >= snAutorizada &&
                    retorno.Situacao <= snDenegada)
                    NovoNFModel()->gravaConsulta(id, retorno);
            } catch (...) {
                // A consulta depois do cancelamento é só para atualizar a nota.
            }
        }
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("NF CANCELADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TNFController::Inutiliza(int id)
{
    const QString titulo = QStringLiteral("Inutilização de numeração");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    const QString serie = nf->GetSERIE().trimmed();
    if (RecusaComVersaoAberta(*nf, titulo, QStringLiteral("inutilizada"))) return false;
    if (nf->GetCSTAT() == 539) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("O número %1 (série %2) já foi usado por OUTRO documento na SEFAZ —").arg(nf->GetNNF()).arg(serie),
                             QStringLiteral("foi isso que gerou a rejeição 539 nesta NF."), QString(),
                             QStringLiteral("Número usado NÃO pode ser inutilizado, e ele também não é buraco na sequência:"),
                             QStringLiteral("a numeração está fechada pelo documento que a ocupou."), QString(),
                             QStringLiteral("Para esta NF sair: Editar, trocar o Número por um livre e Transmitir.")}));
        return false;
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Inutilizar a numeração %1 (série %2, modelo %3) na SEFAZ?")
                                             .arg(nf->GetNNF())
                                             .arg(serie)
                                             .arg(nf->GetMODELO()),
                                         QString(),
                                         QStringLiteral("Este número NUNCA MAIS poderá ser usado, e a NF fica só como histórico.")})))
        return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa da inutilização"), justificativa))
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Inutilizando a numeração na SEFAZ..."));
        if (Ponte()) ok = Ponte()->InutilizaNF(id, justificativa, mensagem);
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("Numeração INUTILIZADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TNFController::CartaCorrecao(int id)
{
    const QString titulo = QStringLiteral("Carta de correção");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    if (nf->GetMODELO() != 55) {
        Tools->Aviso(titulo, QStringLiteral("A carta de correção só existe para a NF-e modelo 55!"));
        return false;
    }
    if (nf->GetSITUACAO() != snAutorizada) {
        Tools->Aviso(titulo, QStringLiteral("Somente NF AUTORIZADA aceita carta de correção!"));
        return false;
    }
    const int n = NovoNFEventoModel()->proximaSequencia(id, 2);
    if (!Tools->Confirma(titulo,
                         Linhas({QStringLiteral("Enviar a %1ª carta de correção da NF nº %2?").arg(n).arg(nf->GetNNF()), QString(),
                                 QStringLiteral("Cada carta fica registrada na SEFAZ e a nova NÃO substitui as anteriores."),
                                 QString(),
                                 QStringLiteral("A carta corrige ERRO DE REDAÇÃO. Ela não pode corrigir valor, base de cálculo,"),
                                 QStringLiteral("alíquota ou quantidade, não pode trocar o remetente nem o destinatário, e não"),
                                 QStringLiteral("pode mudar a data de emissão ou de saída.")})))
        return false;
    QString texto;
    for (;;) {
        if (!Tools->InputMemo(QStringLiteral("Texto da correção"), texto, 15, 1000)) return false;
        texto = Tools->LimpaTexto(texto, true, 1000);
        const int tamanho = int(texto.toUcs4().size());
        if (tamanho >= 15) break;
        Tools->Aviso(titulo, Linhas({QStringLiteral("A SEFAZ exige texto de NO MÍNIMO 15 caracteres."),
                                     QStringLiteral("O seu ficou com %1 — escreva a correção por extenso.").arg(tamanho)}));
    }
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Enviando a carta de correção..."));
        if (Ponte()) ok = Ponte()->CartaCorrecaoNF(id, texto, mensagem);
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("Carta de correção REGISTRADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TNFController::ImprimeEvento(int id, int idEvento, int tipo)
{
    return OperaOuAvisa(QStringLiteral("Documento do evento"), [=](QString& mensagem) {
        return Ponte() && Ponte()->ImprimeEventoNF(id, idEvento, tipo, mensagem);
    });
}

bool TNFController::ExportaEvento(int id, int idEvento, int tipo)
{
    return ExportaParaPastaEscolhida(QStringLiteral("o evento"), Carregando(),
                                     [=](const QString& pasta, QString& mensagem) {
                                         return Ponte() && Ponte()->ExportaEventoNF(id, idEvento, tipo, pasta, mensagem);
                                     });
}

bool TNFController::Exclui(int id)
{
    const QString titulo = QStringLiteral("Exclusão da NF");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    const int situacao = nf->GetSITUACAO();
    if (RecusaComVersaoAberta(*nf, titulo, QStringLiteral("excluída"))) return false;
    if (situacao != snRascunho && situacao != snRejeitada) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("A NF nº %1 não está em rascunho nem rejeitada.").arg(nf->GetNNF()), QString(),
                                     QStringLiteral("Só a NF em RASCUNHO ou REJEITADA pode ser excluída: nota que a SEFAZ"),
                                     QStringLiteral("AUTORIZOU se CANCELA, não se apaga.")}));
        return false;
    }
    QStringList pergunta = {QStringLiteral("Excluir a NF nº %1 (série %2, modelo %3)?")
                                .arg(nf->GetNNF())
                                .arg(nf->GetSERIE().trimmed())
                                .arg(nf->GetMODELO()),
                            QString(), QStringLiteral("Somente o Suporte pode excluir NFs devido à numeração."), QString(),
                            QStringLiteral("A exclusão é DEFINITIVA: o cabeçalho, os itens, os pagamentos, as duplicatas e"),
                            QStringLiteral("os volumes desta nota saem do banco, e não há como voltar atrás.")};
    if (situacao == snRejeitada)
        pergunta << QString() << QStringLiteral("ATENÇÃO: esta NF está REJEITADA, e o número %1 é o dela.").arg(nf->GetNNF())
                 << QStringLiteral("Se esse número NÃO foi ocupado por outro documento na SEFAZ, INUTILIZE antes de")
                 << QStringLiteral("excluir — senão fica buraco na numeração sem explicação para o fisco.");
    if (!Tools->Confirma(titulo, Linhas(pergunta))) return false;
    if (!PodeSuporte(QStringLiteral("excluir a NF nº %1").arg(nf->GetNNF()))) return false;
    if (NovoNFModel()->exclui(id)) {
        Tools->Sucesso(QStringLiteral("NF nº %1 excluída.").arg(nf->GetNNF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("A NF não foi excluída — confira se ela ainda está em rascunho ou rejeitada."));
    return false;
}

bool TNFController::VinculaVenda(int id, int idVenda)
{
    const QString titulo = QStringLiteral("Vínculo da venda");
    if (id <= 0 || idVenda <= 0) return false;
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    int outra = 0, modelo = 0, numero = 0;
    QDate data;
    auto nfModel = NovoNFModel();
    if (nfModel->vendaVinculada(idVenda, outra, modelo, numero, data)) {
        if (outra == id) return true;
        if (Tools->Confirma(titulo,
                            Linhas({QStringLiteral("A venda nº %1 já está vinculada à NF nº %2 (modelo %3, de %4).")
                                        .arg(idVenda)
                                        .arg(numero)
                                        .arg(modelo)
                                        .arg(data.toString(QStringLiteral("dd/MM/yyyy"))),
                                    QString(),
                                    QStringLiteral("A mesma venda não pode estar em duas notas. Para trazê-la para esta NF é"),
                                    QStringLiteral("preciso desvincular na outra primeiro — e desvincular é do Suporte."),
                                    QString(), QStringLiteral("Abrir essa NF?")})))
            NovoNFController()->ID(outra).Modelo(modelo).AbreLista();
        return false;
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Vincular a venda nº %1 à NF nº %2 (série %3, modelo %4)?")
                                             .arg(idVenda)
                                             .arg(nf->GetNNF())
                                             .arg(nf->GetSERIE().trimmed())
                                             .arg(nf->GetMODELO()),
                                         QString(), QStringLiteral("Depois de vinculada, só o Suporte pode desfazer.")})))
        return false;
    if (nfModel->vincula(id, idVenda)) {
        Tools->Sucesso(QStringLiteral("Venda nº %1 vinculada à NF nº %2.").arg(idVenda).arg(nf->GetNNF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("Não foi possível vincular a venda à NF!"));
    return false;
}

bool TNFController::DesvinculaVenda(int id, int idVenda)
{
    const QString titulo = QStringLiteral("Vínculo da venda");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    if (!SuporteLiberado())
        Tools->Aviso(titulo, Linhas({QStringLiteral("Somente o Suporte pode DESVINCULAR uma venda."), QString(),
                                     QStringLiteral("Vincular é do usuário; desfazer o vínculo não, porque a venda volta a poder"),
                                     QStringLiteral("receber outra nota e esta NF fica sem a venda que ela documenta.")}));
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Desvincular a venda nº %1 da NF nº %2?").arg(idVenda).arg(nf->GetNNF()),
                                         QString(),
                                         QStringLiteral("A NF continua existindo do mesmo jeito — só deixa de apontar para a venda.")})))
        return false;
    if (!PodeSuporte(QStringLiteral("desvincular a venda da NF nº %1").arg(nf->GetNNF()))) return false;
    if (NovoNFModel()->desvinculaVenda(id)) {
        Tools->Sucesso(QStringLiteral("Venda nº %1 desvinculada da NF nº %2.").arg(idVenda).arg(nf->GetNNF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("Não foi possível desvincular a venda!"));
    return false;
}

bool TNFController::GeraChave(int modelo, int serie, int numero, const QDate& periodo, int& id)
{
    const QString titulo = QStringLiteral("Gerador de chaves");
    id = 0;
    QString chave;
    QString mensagem = SemPonte;
    if (!Ponte() || !Ponte()->GeraChaveNF(modelo, serie, numero, periodo, chave, mensagem)) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    auto nfModel = NovoNFModel();
    const int existente = nfModel->idPorChave(chave);
    if (existente > 0) {
        id = existente;
        Tools->Aviso(titulo, Linhas({QStringLiteral("Esta numeração JÁ está no sistema:"), chave, QString(),
                                     QStringLiteral("Nada foi criado — a NF que já existia continua como está.")}));
        return false;
    }
    const QString mes = periodo.toString(QStringLiteral("MM/yyyy"));
    if (!Tools->Confirma(titulo,
                         Linhas({QStringLiteral("Criar a numeração %1, série %2, modelo %3, de %4?")
                                     .arg(numero)
                                     .arg(serie)
                                     .arg(modelo)
                                     .arg(mes),
                                 QStringLiteral("Chave: ") + chave, QString(),
                                 QStringLiteral("Ela nasce SEM ITENS e SEM VALOR: é só o número, a chave e a data."),
                                 QStringLiteral("Rode o CONSULTAR nela para a SEFAZ dizer o que aconteceu com esse número.")})))
        return false;

    std::shared_ptr<INF> nf;
    nfModel->novaNF(modelo, nf);
    nf->SetID_CLIENTE(0);
    nf->SetMODELO(int16_t(modelo));
    nf->SetSERIE(QString::number(serie));
    nf->SetNNF(numero);
    nf->SetCHAVE(chave);
    nf->SetNATOP(QStringLiteral("NUMERACAO GERADA - SEM DOCUMENTO"));
    nf->SetDATA_EMISSAO(QDate(periodo.year(), periodo.month(), 1));
    nf->SetHORA_EMISSAO(QTime());
    nf->SetDATA_SAI_ENT(QDate());
    nf->SetHORA_SAI_ENT(QTime());
    nf->SetTPEMIS(1);
    nf->SetCRT(int16_t(Config->GetRegime()));
    nf->SetTPAMB(Config->GetNFAmbienteProducao() ? 1 : 2);
    nf->SetSITUACAO(snTransmitindo);
    nf->SetCSTAT(0);
    nf->SetXMOTIVO(QStringLiteral("Numeracao criada pelo Gerador de Chaves - situacao real ainda nao consultada na SEFAZ."));
    nf->SetNPROT(QString());
    nf->SetXML(QString());
    int novo = 0;
    try {
        if (!nfModel->importa(nf, novo)) {
            Tools->Aviso(titulo, QStringLiteral("Não foi possível gravar a numeração."));
            return false;
        }
    } catch (const std::exception& e) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("Não deu para criar a numeração %1 da série %2 (modelo %3).")
                                         .arg(numero)
                                         .arg(serie)
                                         .arg(modelo),
                                     QStringLiteral("O motivo mais provável é que esse número já exista no sistema, "
                                                    "cadastrado em outro mês."),
                                     QString(), TextoErro(e)}));
        return false;
    }
    Tools->Sucesso(Linhas({QStringLiteral("Numeração %1, série %2, modelo %3 criada.").arg(numero).arg(serie).arg(modelo),
                           QStringLiteral("Chave: ") + chave, QString(),
                           QStringLiteral("Ela está na listagem no período de %1 — ajuste o período da tela para achá-la,")
                               .arg(mes),
                           QStringLiteral("e rode o CONSULTAR para saber a situação real na SEFAZ.")}));
    id = novo;
    return true;
}

bool TNFController::EnviaEmail(int id)
{
    const QString titulo = QStringLiteral("Envio por e-mail");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    if (nf->GetSITUACAO() != snAutorizada) {
        Tools->Aviso(titulo, QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA!"));
        return false;
    }
    std::shared_ptr<ICliente> cliente;
    QString endereco;
    if (nf->GetID_CLIENTE() > 0) {
        cliente = NovoClienteModel()->find(nf->GetID_CLIENTE());
        if (cliente && cliente->GetID() > 0) endereco = cliente->GetEMAIL().trimmed();
    }
    const bool digitado = endereco.isEmpty();
    if (digitado) {
        if (!Tools->InputTexto(QStringLiteral("E-mail do destinatário"), endereco, false, false, false)) return false;
        endereco = endereco.trimmed();
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Enviar a NF nº %1 por e-mail?").arg(nf->GetNNF()),
                                         QStringLiteral("Para: ") + endereco, QString(),
                                         QStringLiteral("Vão anexados o PDF e o XML da nota.")})))
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Enviando o e-mail..."));
        if (Ponte()) ok = Ponte()->EnviaEmailNF(id, endereco, mensagem);
    }
    if (!ok) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    Tools->Sucesso(mensagem);
    if (digitado && cliente && cliente->GetID() > 1 && !endereco.isEmpty() &&
        Tools->Confirma(QStringLiteral("Cadastro do cliente"),
                        Linhas({QStringLiteral("Gravar este e-mail no cadastro de ") + cliente->GetRAZAO().trimmed() +
                                    QStringLiteral("?"),
                                endereco}))) {
        cliente->SetEMAIL(endereco);
        try {
            NovoClienteModel()->DefinirCliente(cliente).DefinirOperacao(2).salvar();
        } catch (...) {
            // O e-mail já saiu; a gravação no cadastro é só uma conveniência.
        }
    }
    return true;
}

bool TNFController::Exporta(int id)
{
    return ExportaParaPastaEscolhida(QStringLiteral("a NF"), Carregando(), [id](const QString& pasta, QString& mensagem) {
        return Ponte() && Ponte()->ExportaNF(id, pasta, mensagem);
    });
}

bool TNFController::ImportaXML(int modelo)
{
    const QString titulo = QStringLiteral("Importar XMLs de NF");
    QStringList arquivos;
    if (!Tools->SelecionaArquivos(titulo, QStringLiteral("XML da NF|*.xml|Todos os arquivos|*.*"), arquivos) ||
        arquivos.isEmpty())
        return false;
    const int total = int(arquivos.size());
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Importar %1 arquivo(s)?").arg(total), QString(),
                    QStringLiteral("Cada XML entra por um de dois caminhos, decidido pelo CNPJ de quem emitiu:"),
                    QStringLiteral("   • emitido por VOCÊ: a nota é recuperada como está na SEFAZ — mesma chave,"),
                    QStringLiteral("     mesma numeração, mesma situação;"),
                    QStringLiteral("   • emitido por TERCEIRO: nasce um RASCUNHO de DEVOLUÇÃO (NF-e 55) com a SUA"),
                    QStringLiteral("     numeração, o emitente vira cliente e os produtos são casados com o seu"),
                    QStringLiteral("     cadastro (ou cadastrados na hora)."),
                    QString(), QStringLiteral("Só entra documento autorizado (100/120/150) ou cancelado (101) na SEFAZ."),
                    QStringLiteral("Chave que já está cadastrada é recusada.")})))
        return false;

    int importados = 0, recusados = 0, noOutroModelo = 0;
    QString linhas;
    {
        TCarregando carregando(QStringLiteral("Importando os XMLs..."));
        auto importador = NovoNFImportModel();
        for (int i = 0; i < total; ++i) {
            const QString nome = QFileInfo(arquivos[i]).fileName();
            if (Janela()) Janela()->DetalheCarregando(QStringLiteral("Arquivo %1 de %2: %3").arg(i + 1).arg(total).arg(nome));
            TRetornoImportNF retorno;
            try {
                importador->importaXML(arquivos[i], retorno);
            } catch (const std::exception& e) {
                importador->limpaRetorno(retorno);
                retorno.Mensagem = QStringLiteral("Erro inesperado: ") + TextoErro(e);
            }
            if (retorno.Sucesso) {
                ++importados;
                if (retorno.Modelo != modelo) ++noOutroModelo;
            } else {
                ++recusados;
            }
            linhas += Quebra + QStringLiteral("%1 %2: %3")
                                   .arg(retorno.Sucesso ? QStringLiteral("OK    ") : QStringLiteral("RECUSADO "))
                                   .arg(nome)
                                   .arg(retorno.Mensagem);
        }
    }
    if (noOutroModelo > 0)
        linhas += Quebra + Quebra +
                  QStringLiteral("Atenção: %1 nota(s) entrou(aram) no OUTRO modelo e não aparece(m) nesta listagem. "
                                 "Troque para a listagem do outro modelo para vê-la(s).")
                      .arg(noOutroModelo);
    const QString relatorio =
        QStringLiteral("%1 importado(s), %2 recusado(s) de %3 arquivo(s).").arg(importados).arg(recusados).arg(total) +
        Quebra + linhas;
    if (importados > 0) {
        Tools->Sucesso(relatorio);
        return true;
    }
    Tools->Aviso(titulo, relatorio);
    return false;
}

bool TNFController::Clona(int id, int& novoID)
{
    const QString titulo = QStringLiteral("Clonar NF");
    novoID = 0;
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Clonar a NF nº %1 (série %2, modelo %3)?")
                        .arg(nf->GetNNF())
                        .arg(nf->GetSERIE().trimmed())
                        .arg(nf->GetMODELO()),
                    QString(),
                    QStringLiteral("Nasce um RASCUNHO novo, com o PRÓXIMO número da sua numeração, trazendo o"),
                    QStringLiteral("destinatário, os itens (com os impostos exatamente como estão), os pagamentos,"),
                    QStringLiteral("as duplicatas, os volumes, o transporte e os documentos referenciados."), QString(),
                    QStringLiteral("Não vem nada do documento original: chave, protocolo, XML, situação e o vínculo"),
                    QStringLiteral("com a venda ficam só nele."), QString(),
                    QStringLiteral("Confira as datas, as quantidades e a cobrança antes de transmitir.")})))
        return false;
    if (!NovoNFModel()->clona(id, novoID)) {
        Tools->Aviso(titulo, QStringLiteral("A NF não foi clonada!"));
        return false;
    }
    return true;
}

} // namespace

bool OperacaoNFEmAndamento()
{
    return OperacoesEmAndamento() > 0;
}

std::shared_ptr<TDadosNF> IPonteNF::LeNFParaTransmitir(TQuorDB&, int)
{
    return nullptr;
}

std::optional<bool> IPonteNF::EnvioPendenteNaLeitura(const TDadosNF&)
{
    return std::nullopt;
}

bool IPonteNF::TransmiteNFLida(int id, std::shared_ptr<TDadosNF>, TRetornoNF& retorno)
{
    return TransmiteNF(id, retorno);
}

bool IPonteNF::TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int, TRetornoNF& retorno)
{
    return TransmiteNFLida(id, std::move(dados), retorno);
}

bool IPonteNF::CancelaSubstituicaoNF(int, const QString&, const QString&, QString& mensagem)
{
    mensagem = QStringLiteral("O cancelamento por substituição não está disponível nesta estação.");
    return false;
}

bool IPonteNF::EmiteContingenciaNF(int, TRetornoNF& retorno)
{
    retorno = TRetornoNF{};
    retorno.xMotivo = QStringLiteral("A contingência offline não está disponível nesta estação.");
    return false;
}

bool IPonteNF::EnviaEmailNF(int, const QString&, QString& mensagem)
{
    mensagem = QStringLiteral("O envio da NF por e-mail ainda não está disponível nesta versão do programa.");
    return false;
}

bool IPonteNF::EnviaEmail(const QString&, const QString&, const QString&, const QStringList&, const QStringList&,
                          QString& mensagem)
{
    mensagem = QStringLiteral("O envio de e-mail ainda não está disponível nesta versão do programa.");
    return false;
}

std::shared_ptr<IPonteNF> PonteNF()
{
    return Ponte();
}

std::shared_ptr<IJanelaNF> JanelaNF()
{
    return Janela();
}

void DefinePonteNF(std::shared_ptr<IPonteNF> ponte)
{
    Ponte() = std::move(ponte);
}

void DefineJanelaNF(std::shared_ptr<IJanelaNF> janela)
{
    Janela() = std::move(janela);
}

std::shared_ptr<INFController> NovoNFController()
{
    return std::make_shared<TNFController>();
}

namespace {

// As notas enviadas sem desfecho, de qualquer modelo e de qualquer caminho
// (a venda, a lista de NF, outra estação): cada uma é retomada em toda
// partida até terminar. A posse de um processo desta estação que parou no
// meio volta a livre na hora; a retomada é a transmissão (a consulta da
// chave, o MESMO documento se a SEFAZ não o tiver, a nota assinada de novo
// se ela recusar a hora atrasada), que toma a nota como qualquer envio e diz
// ao usuário quando outra estação a envia agora. Autorizada, a NFC-e imprime
// o DANFCe como no fim da venda. Devolve as notas retomadas.
std::vector<int> RetomaEnviosInterrompidos(TNFController& controlador)
{
    std::vector<int> retomadas;
    std::vector<TNFInterrompida> notas;
    try {
        notas = NFsComEnvioInterrompido();
    } catch (const std::exception&) {
        return retomadas; // o banco fora do ar: a próxima partida retoma
    }
    for (const TNFInterrompida& n : notas) {
        std::shared_ptr<INF> nf;
        try {
            RetomaPosseDeProcessoParado(n.IDNF);
            NovoNFModel()->find(n.IDNF, nf);
        } catch (const std::exception&) {
            continue;
        }
        controlador.TransmiteLida(nf, nullptr, 0, &n);
        retomadas.push_back(n.IDNF);
    }
    return retomadas;
}

} // namespace

void RetomaNFsInterrompidas()
{
    TNFController controlador;
    RetomaEnviosInterrompidos(controlador);
}

void RetomaVendasInterrompidasNFCe(int pdv)
{
    const QString titulo = QStringLiteral("Venda interrompida");
    TNFController controlador;
    // A venda do caixa que ficou sem a substituta: a primeira nota dela é
    // consultada, e a substituta, oferecida de novo. Vem antes da retomada
    // dos envios interrompidos: a primeira nota de uma venda assim não é
    // mandada de novo por ela enquanto a substituta está em jogo.
    controlador.RetomaSubstitutasNaoGeradas(titulo);
    const std::vector<int> retomadas = RetomaEnviosInterrompidos(controlador);
    // A NFC-e em contingência que esta estação enviava quando o programa
    // parou: a posse do processo parado volta a livre, e o envio em segundo
    // plano a manda (o DANFCe dela já saiu, ou é oferecido abaixo).
    for (const int id : MarcasDANFCe()) {
        if (std::find(retomadas.begin(), retomadas.end(), id) != retomadas.end()) continue;
        try {
            RetomaPosseDeProcessoParado(id);
        } catch (const std::exception&) {
        }
    }
    // O DANFCe que não chegou ao consumidor: a nota foi autorizada ou assinada
    // em contingência, e o programa parou antes da impressão.
    for (const int id : MarcasDANFCe()) {
        // Retomada acima: o DANFCe da autorizada já saiu, e a que segue sem
        // desfecho guarda a marca para a próxima partida.
        if (std::find(retomadas.begin(), retomadas.end(), id) != retomadas.end()) continue;
        std::shared_ptr<INF> nf;
        try {
            NovoNFModel()->find(id, nf);
        } catch (const std::exception&) {
            continue; // o banco fora do ar: a marca fica para a próxima partida
        }
        const bool existe = nf && nf->GetID() == id && nf->GetMODELO() == 65;
        // A marca de uma nota de outra estação (deixada por uma versão do
        // programa de antes de as notas terem dona) não é desta: o consumidor
        // dela está no outro caixa.
        TDonoNF dono = TDonoNF::SemDona;
        try {
            dono = existe ? DonoDaNF(id) : TDonoNF::SemDona;
        } catch (const std::exception&) {
            continue;
        }
        if (dono == TDonoNF::OutraEstacao) {
            TiraMarcaDANFCe(id);
            continue;
        }
        // Ainda sem desfecho (a retomada acima não a alcançou: a posse viva de
        // outro processo): a marca fica, e a próxima partida a oferece.
        if (existe && NotaSemDesfecho(id)) continue;
        const bool comDocumento =
            existe && (nf->GetSITUACAO() == snAutorizada || (nf->GetTPEMIS() == 9 && NFComEnvioPendente(id)));
        if (comDocumento &&
            Tools->ConfirmaSim(titulo, Linhas({QStringLiteral("O DANFCe da NFC-e nº %1 NÃO chegou a sair: o programa "
                                                              "foi fechado antes da impressão.")
                                                   .arg(nf->GetNNF()),
                                               QString(), QStringLiteral("Imprimir o DANFCe agora?")})))
            controlador.Imprime(id, 0);
        // A nota terminou: oferecido uma vez; a nota sem documento (rascunho,
        // rejeitada) segue pelos avisos de pendentes e pelas vendas abaixo.
        TiraMarcaDANFCe(id);
    }
    // A NFC-e da venda que ficou em rascunho: nada foi à SEFAZ. A contingência
    // offline é feita nesta máquina (a janela não espera a rede), o DANFCe
    // sai na hora e o programa a transmite sozinho depois.
    std::vector<TNFCeDaVendaEmRascunho> rascunhos;
    try {
        rascunhos = NFCeDasVendasEmRascunho(pdv);
    } catch (const std::exception&) {
        return;
    }
    // A venda fechada sem a NFC-e (a nota não pôde ser gerada no caixa): ela
    // é gerada agora e emitida em contingência, como o rascunho acima.
    for (const auto& [idVenda, documento] : MarcasVendasSemNFCe()) {
        int idExistente = 0, modeloExistente = 0, numeroExistente = 0;
        QDate dataExistente;
        try {
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
            db.Query.Open();
            const bool existe = db.Query.Fields(0).AsInteger() > 0;
            db.Query.Close();
            // A venda excluída, ou já com nota: a marca não serve mais.
            if (!existe ||
                VendaVinculadaNoBanco(&db, idVenda, idExistente, modeloExistente, numeroExistente, dataExistente)) {
                TiraMarcaVendaSemNFCe(idVenda);
                continue;
            }
        } catch (const std::exception&) {
            break; // o banco fora do ar: as marcas ficam para a próxima partida
        }
        // A nota seria recusada pela conferência: dito uma vez o que fazer.
        if (const QString recusa = RecusaDaVenda(idVenda); !recusa.isEmpty()) {
            TiraMarcaVendaSemNFCe(idVenda);
            Tools->Aviso(titulo, Linhas({QStringLiteral("A venda nº %1 foi fechada sem a NFC-e, e a nota dela não "
                                                        "pode sair como a venda está agora.")
                                             .arg(idVenda),
                                         recusa}));
            continue;
        }
        if (!Tools->ConfirmaSim(
                titulo,
                Linhas({QStringLiteral("A venda nº %1 foi fechada, mas a NFC-e dela NÃO foi gerada, e o consumidor não "
                                       "recebeu documento.")
                            .arg(idVenda),
                        QString(), QStringLiteral("Gerar e emitir esta NFC-e agora em CONTINGÊNCIA OFFLINE?"),
                        QStringLiteral("O DANFCe sai agora, e o programa transmite a nota sozinho quando a comunicação "
                                       "com a SEFAZ permitir. Responda NÃO para gerá-la depois pela lista de vendas.")})))
            continue;
        int idNF = 0;
        bool gerada = false;
        try {
            gerada = NovoNFVendaModel()->gera(idVenda, 65, idNF, documento, nullptr, {});
        } catch (const std::exception& e) {
            Tools->Erro(titulo, Linhas({QStringLiteral("A NFC-e da venda nº %1 não foi gerada; a emissão é oferecida "
                                                       "de novo na próxima partida.")
                                            .arg(idVenda),
                                        QStringLiteral("Erro: ") + TextoErro(e)}));
            continue;
        }
        if (idNF > 0) TiraMarcaVendaSemNFCe(idVenda);
        if (gerada) controlador.EmiteEmContingencia(idNF, titulo);
    }
    for (const TNFCeDaVendaEmRascunho& r : rascunhos) {
        // A causa verdadeira: a nota recusada antes do envio guarda o motivo.
        const QString causa = r.Motivo.trimmed().isEmpty()
                                  ? QStringLiteral("o programa foi fechado antes de enviá-la")
                                  : QStringLiteral("ela NÃO foi enviada (%1)").arg(r.Motivo.trimmed());
        if (const QString recusa = RecusaDaVenda(r.IDVenda); !recusa.isEmpty()) {
            Tools->Aviso(titulo, Linhas({QStringLiteral("A NFC-e nº %1 da venda nº %2 ficou em RASCUNHO e não pode "
                                                        "sair como a venda está agora.")
                                             .arg(r.NNF)
                                             .arg(r.IDVenda),
                                         recusa}));
            continue;
        }
        if (!Tools->ConfirmaSim(
                titulo,
                Linhas({QStringLiteral("A venda nº %1 foi fechada, mas a NFC-e nº %2 dela ficou em RASCUNHO: %3, e o "
                                       "consumidor não recebeu documento.")
                            .arg(r.IDVenda)
                            .arg(r.NNF)
                            .arg(causa),
                        QString(), QStringLiteral("Emitir esta NFC-e agora em CONTINGÊNCIA OFFLINE?"),
                        QStringLiteral("O DANFCe sai agora, e o programa transmite a nota sozinho quando a comunicação "
                                       "com a SEFAZ permitir. Responda NÃO para transmiti-la depois pela tela de NFC-e.")})))
            continue;
        // Sai com a venda como ela está agora.
        if (!NovoNFVendaModel()->refazDaVenda(r.IDNF)) continue;
        controlador.EmiteEmContingencia(r.IDNF, titulo);
    }
}
