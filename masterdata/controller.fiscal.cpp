/*
 * Feeds the tax rule screens with code lists, NCM and CEST searches and navigation. The setters
 * store search text, ID, mode and rule for the calls that follow, so they must run first. A search
 * goes from FBusca through MontaBuscaNCM or MontaBuscaCEST to AbreBusca, which copies the rows to
 * the caller's model. Reference lists are read by a TTribGetThread, then become combo lists for
 * the screen reached through the registered IJanelaTrib.
 */
#include "masterdata/controller.fiscal.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.trib.h"
#include "masterdata/thread.trib_get.h"
#include "platform/DocumentosBR.h"

#include <QStandardItemModel>

#include <optional>

namespace {

const QString ClasseFiscalController = QStringLiteral("TFiscalController");

// Created on the first call, so it does not depend on the order in which globals are initialised.
// It returns a reference because DefineJanelaTrib replaces the link in place.
std::shared_ptr<IJanelaTrib>& LigacaoJanela()
{
    static std::shared_ptr<IJanelaTrib> janela;
    return janela;
}

// Só os dígitos do texto.
struct TItemFixo {
    // Becomes the combo item's ID. Leading zeros exist only in the text: "010" in kCSTIBSCBS is
    // stored as 10.
    int Codigo;
    const char* Texto;
};

// Keeps the table's order and deduces N from the array, so a new row needs no size change. The
// list starts on the ID in padrao, which should be a code of the table, or on the first row
// without it: kCSTICMS with 102 starts on "102 - ...".
template <size_t N>
TListaCombo ListaFixa(const TItemFixo (&itens)[N], std::optional<int> padrao)
{
    TListaCombo r;
    for (const TItemFixo& i : itens) r.Itens.append({QString::fromUtf8(i.Texto), i.Codigo});
    if (padrao) {
        r.Inicio = TListaCombo::TInicio::ID;
        r.ID = *padrao;
    } else {
        r.Inicio = TListaCombo::TInicio::Primeiro;
    }
    return r;
}

const TItemFixo kOrigem[] = {
    {0, "0 - Nacional"},
    {1, "1 - Estrangeira - Importação direta"},
    {2, "2 - Estrangeira - Adquirida no mercado interno"},
    {3, "3 - Nacional > 40% e <= 70%"},
    {4, "4 - Nacional (PPB)"},
    {5, "5 - Nacional <= 40%"},
    {6, "6 - Estrangeira - Importação direta"},
    {7, "7 - Estrangeira - Adquirida mercado interno"},
    {8, "8 - Nacional > 70%"},
};

// Holds two code sets in one integer space: two-digit CST codes up to 90 and three-digit Simples
// Nacional codes from 101. The ranges do not overlap, so the ID alone tells them apart.
const TItemFixo kCSTICMS[] = {
    {0, "00 - Tributada Integralmente"},
    {2, "02 - Tributação monofásica própria sobre combustíveis"},
    {10, "10 - Tributada e com ST"},
    {15, "15 - Monofásica própria e com retenção sobre combustíveis"},
    {20, "20 - Com Redução de Base de Cálculo"},
    {30, "30 - Isenta/Não Tributada e com ST"},
    {40, "40 - Isenta"},
    {41, "41 - Não Tributada"},
    {50, "50 - Suspensão"},
    {51, "51 - Diferimento"},
    {53, "53 - Monofásica sobre combustíveis com recolhimento diferido"},
    {60, "60 - ICMS Cobrado Anteriormente por ST"},
    {61, "61 - Monofásica sobre combustíveis cobrada anteriormente"},
    {70, "70 - Com Redução de BC e com ST"},
    {90, "90 - Outras"},
    {101, "101 - Tributada pelo SN com permissão de crédito"},
    {102, "102 - Tributada pelo SN sem permissão de crédito"},
    {103, "103 - Isenção do ICMS no SN para faixa de receita bruta"},
    {201, "201 - Tributada pelo SN com crédito e com ST"},
    {202, "202 - Tributada pelo SN sem crédito e com ST"},
    {203, "203 - Isenção no SN para faixa de receita bruta e com ST"},
    {300, "300 - Imune"},
    {400, "400 - Não Tributada pelo Simples Nacional"},
    {500, "500 - ICMS Cobrado Anteriormente por ST ou Antecipação"},
    {900, "900 - Outros"},
};

const TItemFixo kCSTIPI[] = {
    {0, "00 - Entrada com recuperação de crédito"},
    {1, "01 - Entrada tributada com alíquota zero"},
    {2, "02 - Entrada isenta"},
    {3, "03 - Entrada não tributada"},
    {4, "04 - Entrada imune"},
    {5, "05 - Entrada com suspensão"},
    {49, "49 - Outras entradas"},
    {50, "50 - Saída tributada"},
    {51, "51 - Saída tributada com alíquota zero"},
    {52, "52 - Saída isenta"},
    {53, "53 - Saída não tributada"},
    {54, "54 - Saída imune"},
    {55, "55 - Saída com suspensão"},
    {99, "99 - Outras saídas"},
};

const TItemFixo kCSTPISCOFINS[] = {
    {1, "01 - Operação Tributável com Alíquota Básica"},
    {2, "02 - Operação Tributável com Alíquota Diferenciada"},
    {3, "03 - Operação Tributável com Alíquota por Unidade de Medida"},
    {4, "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero"},
    {5, "05 - Operação Tributável por Substituição Tributária"},
    {6, "06 - Operação Tributável a Alíquota Zero"},
    {7, "07 - Operação Isenta da Contribuição"},
    {8, "08 - Operação sem Incidência da Contribuição"},
    {9, "09 - Operação com Suspensão da Contribuição"},
    {49, "49 - Outras Operações de Saída"},
    {50, "50 - Crédito Vinculado Exclusivamente a Receita Tributada no Mercado Interno"},
    {51, "51 - Crédito Vinculado Exclusivamente a Receita Não Tributada no Mercado Interno"},
    {52, "52 - Crédito Vinculado Exclusivamente a Receita de Exportação"},
    {53, "53 - Crédito Vinculado a Receitas Tributadas e Não-Tributadas no Mercado Interno"},
    {54, "54 - Crédito Vinculado a Receitas Tributadas no Mercado Interno e de Exportação"},
    {55, "55 - Crédito Vinculado a Receitas Não-Tributadas no Mercado Interno e de Exportação"},
    {56, "56 - Crédito Vinculado a Receitas Trib., Não-Trib. no Mercado Interno e de Exportação"},
    {60, "60 - Créd. Presumido - Aquisição Vinculada a Receita Tributada Mercado Interno"},
    {61, "61 - Créd. Presumido - Aquisição Vinculada a Receita Não-Tributada Mercado Interno"},
    {62, "62 - Créd. Presumido - Aquisição Vinculada a Receita de Exportação"},
    {63, "63 - Créd. Presumido - Aquisição Vinculada a Rec. Trib. e Não-Trib. Mercado Interno"},
    {64, "64 - Créd. Presumido - Aquisição Vinculada a Rec. Trib. Mercado Interno e Exportação"},
    {65, "65 - Créd. Presumido - Aquisição Vinculada a Rec. Não-Trib. Mercado Interno e Exportação"},
    {66, "66 - Créd. Presumido - Aquisição Vinculada a Rec. Trib., Não-Trib. e Exportação"},
    {67, "67 - Crédito Presumido - Outras Operações"},
    {70, "70 - Operação de Aquisição sem Direito a Crédito"},
    {71, "71 - Operação de Aquisição com Isenção"},
    {72, "72 - Operação de Aquisição com Suspensão"},
    {73, "73 - Operação de Aquisição a Alíquota Zero"},
    {74, "74 - Operação de Aquisição sem Incidência da Contribuição"},
    {75, "75 - Operação de Aquisição por Substituição Tributária"},
    {98, "98 - Outras Operações de Entrada"},
    {99, "99 - Outras Operações"},
};

// The prompt row uses -1 because 0 is a real code here, "000". Code that reads the choice must
// treat -1, not 0, as nothing chosen.
const TItemFixo kCSTIBSCBS[] = {
    {-1, "Selecione..."},
    {0, "000 - Tributação Integral (alíquota cheia, sem redução ou benefício)"},
    {10, "010 - Alíquota Uniforme Setorial (operações financeiras e FGTS)"},
    {11, "011 - Alíquota Uniforme Reduzida (planos de saúde, funeral, pet e loterias)"},
    {200, "200 - Alíquota Reduzida (100%, 80%, 70%, 60%, 50%, 40% ou 30%)"},
    {220, "220 - Alíquota Fixa (incorporações imobiliárias e parcelamento de solo)"},
    {221, "221 - Alíquota Fixa Proporcional (aluguel/arrendamento de imóvel)"},
    {222, "222 - Redução de Base de Cálculo (transporte internacional ida e volta)"},
    {400, "400 - Isenção (transporte público coletivo rodoviário ou metroviário)"},
    {410, "410 - Imunidade / Não Incidência (exportações, doações, igrejas, livros, etc.)"},
    {510, "510 - Diferimento (energia elétrica: geração, comercialização, distribuição ou transmissão)"},
    {515, "515 - Diferimento + Redução de Alíquota (insumos agropecuários e aquícolas)"},
    {550, "550 - Suspensão (exportação, trânsito, depósitos, ZFM, regimes especiais)"},
    {620, "620 - Tributação Monofásica (combustíveis — contribuinte substituto)"},
    {800, "800 - Transferência de Crédito (fusão, cisão ou cooperativa)"},
    {810, "810 - Ajuste de Crédito IBS na ZFM (Zona Franca de Manaus)"},
    {811, "811 - Ajustes Gerais (créditos, débitos e desenquadramento do Simples)"},
    {820, "820 - Regime Específico (financeiro, imóveis, planos de saúde, etc.)"},
    {830, "830 - Exclusão de Base de Cálculo (energia elétrica da distribuidora)"},
};

const TItemFixo kCSTIS[] = {
    {-1, "Selecione..."},
    {1, "01 - Veículos automotores terrestres"},
    {2, "02 - Embarcações"},
    {3, "03 - Aeronaves"},
    {4, "04 - Produtos fumígenos"},
    {5, "05 - Bebidas alcoólicas e similares"},
    {6, "06 - Bebidas açucaradas"},
    {7, "07 - Bens minerais extraídos"},
    {8, "08 - Concursos de prognósticos/Fantasy"},
};

// Lê uma consulta de busca para o conjunto de dados da tela.
void AbreBusca(const TConsultaFiscal& c, QStandardItemModel& dados, const QString& metodo, int linha,
               const QString& frase)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        // Lives inside the try block, so it is destroyed before the catch runs, and after
        // q.Close() when the read succeeds.
        TTransacao transacao(db);
        q.SetSQL(c.SQL);
        // Values are bound by name, so their order does not matter, but each name must match one
        // in the SQL. The search text enters the query only this way.
        for (const auto& p : c.Parametros) q.ParamByName(p.first).SetString(p.second);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseFiscalController, metodo, linha, frase, TextoErro(e));
    }
}

// DESCR da tabela (NCM ou CEST) pelo código; vazio quando não há linha.
QString Descricao(const QString& tabela, const QString& codigo, const QString& metodo, int linha,
                  const QString& frase)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    QString r;
    try {
        TTransacao transacao(db);
        // A table name cannot be a bound parameter, so it is joined to the text; the callers here
        // pass only the constants NCM and CEST. The code must match the whole COD.
        q.SetSQL(QStringLiteral("SELECT DESCR FROM ") + tabela + QStringLiteral(" WHERE COD = :BUSCA"));
        q.ParamByName(QStringLiteral("BUSCA")).SetString(codigo);
        q.Open();
        if (!q.IsEmpty()) r = q.Fields(0).AsString();
        q.Close();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseFiscalController, metodo, linha, frase, TextoErro(e));
    }
    return r;
}

// A tabela (nome fixo do programa) não tem linha nenhuma; falha ao ler: não.
bool TabelaVazia(const QString& tabela)
{
    try {
        TQuorDB db;
        return db.TabelaVazia(tabela);
    } catch (const std::exception&) {
        return false;
    }
}

// The base enable_shared_from_this lets CarregaReferencias give the loading thread a share in the
// object, which must therefore be owned by a shared_ptr, as NovoFiscalController provides.
class TFiscalController final : public IFiscalController, public std::enable_shared_from_this<TFiscalController> {
public:
    TListaCombo CarregaComboBoxTributacoes() override
    {
        TListaCombo r;
        try {
            TQuorDB db;
            r = db.CarregaComboBoxTrib();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseFiscalController, QStringLiteral("CarregaComboBoxTributacoes"), __LINE__,
                            QStringLiteral("Erro ao carregar combobox de tributações!"), TextoErro(e));
        }
        r.Inicio = TListaCombo::TInicio::ID;
        r.ID = 1;
        return r;
    }

    // Stores a trimmed copy in which only a to z change, by subtracting 32: 'p' (112) becomes 'P'
    // (80). Accented letters stay as typed, so " pão " becomes "PãO".
    IFiscalController& DefinirBusca(const QString& texto) override
    {
        QString t = texto.trimmed();
        for (QChar& c : t)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
        FBusca = t;
        return *this;
    }
    IFiscalController& DefinirID(int id) override
    {
        FID = id;
        return *this;
    }
    IFiscalController& DefinirModo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    IFiscalController& DefinirTrib(std::shared_ptr<ITrib> trib) override
    {
        FTrib = std::move(trib);
        return *this;
    }
    int GetID() const override { return FID; }

    void getNCM(QStandardItemModel& dados) override
    {
        AbreBusca(MontaBuscaNCM(FBusca), dados, QStringLiteral("getNCM"), __LINE__,
                  QStringLiteral("Erro ao carregar NCMs!"));
    }
    void getCEST(QStandardItemModel& dados) override
    {
        AbreBusca(MontaBuscaCEST(FBusca), dados, QStringLiteral("getCEST"), __LINE__,
                  QStringLiteral("Erro ao carregar CESTs!"));
    }
    // The output is cleared first, so an early return leaves it empty and not with an older text.
    // "2203.00.00" gives the 8 digits "22030000" and is looked up; no digits, or more than 8,
    // never reach the database.
    void findNCM(QString& descricao) override
    {
        descricao.clear();
        const QString k = SomenteDigitos(FBusca);
        if (k.isEmpty() || k.size() > 8) return;
        descricao = Descricao(QStringLiteral("NCM"), k, QStringLiteral("findNCM"), __LINE__,
                              QStringLiteral("Erro ao carregar descrição do ncm!"));
    }
    // Same steps as findNCM with a 7-digit limit: "03.001.00" gives "0300100" and is looked up,
    // while an 8-digit NCM typed here gives an empty description.
    void findCEST(QString& descricao) override
    {
        descricao.clear();
        const QString k = SomenteDigitos(FBusca);
        if (k.isEmpty() || k.size() > 7) return;
        descricao = Descricao(QStringLiteral("CEST"), k, QStringLiteral("findCEST"), __LINE__,
                              QStringLiteral("Erro ao carregar descrição do cest!"));
    }

    bool NCMVazio() override { return TabelaVazia(QStringLiteral("NCM")); }
    bool CESTVazio() override { return TabelaVazia(QStringLiteral("CEST")); }

    // Without a navigator nothing opens and no error is raised. The ID is set before AbreTela,
    // which takes only the screen, so the list can open on it.
    void AbreTributacoes() override
    {
        INavegacao* n = Navegacao();
        if (!n) return;
        n->DefineIDTela(FID);
        n->AbreTela(TTelaId::RegrasFiscais);
    }
    void AbreCadastroTributacao() override
    {
        INavegacao* n = Navegacao();
        if (!n) return;
        n->AbreTelaCom(TTelaId::RegraFiscalCadastro, FID, FModo);
    }

    // Returns without waiting; the lists arrive later in ReferenciasCarregadas. On an object not
    // owned by a shared_ptr, shared_from_this throws std::bad_weak_ptr.
    void CarregaReferencias() override
    {
        // A thread guarda o controlador até ser liberada: o tratador de fim
        // tem sempre o seu objeto, mesmo que a tela já tenha saído.
        auto* thread = new TTribGetThread(shared_from_this());
        // Set before start(), or a fast load could end with no handler to receive it. Capturing
        // this as a bare pointer relies on the share the thread holds.
        thread->OnTerminate = [this](TTribGetThread* t) { ReferenciasCarregadas(t->Referencias()); };
        thread->start();
    }

    // The user may leave the screen during the load, so the target is looked up only now. If
    // another screen is current, the lists are dropped and only the loading state is turned off;
    // with no window nothing happens.
    void ReferenciasCarregadas(const TReferenciasTrib& referencias) override
    {
        const std::shared_ptr<IJanelaTrib> janela = JanelaTrib();
        IDestinoReferenciasTrib* tela = janela ? janela->CadastroTribAtual() : nullptr;
        if (!tela) {
            if (janela) janela->DesligaCarregando();
            return;
        }
        // The combos are filled before MostraCadastro, so that a rule it loads finds its codes
        // among the items.
        tela->PreencheReferencias(PreencheComboCFOP(referencias.CFOP), PreencheComboCEnq(referencias.CEnq),
                                  PreencheComboANP(referencias.ANP), PreencheComboUF(referencias.UF));
        tela->MostraCadastro();
    }

    TListaCombo CarregaComboBoxCSTICMS() override { return ListaFixa(kCSTICMS, 102); }
    TListaCombo CarregaComboBoxOrigem() override { return ListaFixa(kOrigem, std::nullopt); }
    TListaCombo CarregaComboBoxCSTIPI() override { return ListaFixa(kCSTIPI, 99); }
    TListaCombo CarregaComboBoxCSTPISCOFINS() override { return ListaFixa(kCSTPISCOFINS, 49); }
    TListaCombo CarregaComboBoxCSTIBSCBS() override { return ListaFixa(kCSTIBSCBS, -1); }
    TListaCombo CarregaComboBoxCSTIS() override { return ListaFixa(kCSTIS, -1); }

    // The last two arguments swap places on the way to the database layer. Errors go straight to
    // the caller, unlike in CarregaComboBoxTributacoes.
    TListaCombo CarregaComboBoxCClassTrib(int cst, int modelo, QStringList* descricoes) override
    {
        TQuorDB db;
        return db.CarregaComboBoxCClassTrib(cst, descricoes, modelo);
    }
    void ReducoesCClassTrib(const QString& cClassTrib, Currency& pRedIBS, Currency& pRedCBS) override
    {
        TQuorDB db;
        db.ReducoesCClassTrib(cClassTrib, pRedIBS, pRedCBS);
    }

    // Hands the mode and rule set earlier to the model. The ID comes back through the local id and
    // must be in FID before AbreTributacoes, which reads FID to open the list on the saved rule.
    // When saving fails no screen opens.
    bool SalvaTributacao() override
    {
        int id = 0;
        const bool ok = NovoTribModel()->DefinirModo(FModo).DefinirTrib(FTrib).salvar(id);
        FID = id;
        if (ok) AbreTributacoes();
        return ok;
    }

private:
    QString FBusca;
    int FID = 0;
    int FModo = 0;
    std::shared_ptr<ITrib> FTrib;
};

// Código inteiro de um texto (0 quando não é número).
int Numero(const QString& texto)
{
    // toInt works in base 10, so "0102" gives 102. Letters, an empty text or a value too large for
    // int leave ok false and give 0.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Finds the column by its exact name. The checks run left to right, so Linhas is indexed only once
// linha is known to be in range. A row shorter than Campos gives an empty text: column 1 of a
// one-cell row fails on 1 >= 1.
QString TReferenciaTrib::Valor(int linha, const QString& campo) const
{
    const int c = int(Campos.indexOf(campo));
    if (c < 0 || linha < 0 || linha >= int(Linhas.size()) || c >= int(Linhas[size_t(linha)].size())) return {};
    return Linhas[size_t(linha)][size_t(c)];
}

// Replaces the current link; an empty pointer removes it, and loads that end later find no window.
void DefineJanelaTrib(std::shared_ptr<IJanelaTrib> janela)
{
    LigacaoJanela() = std::move(janela);
}

std::shared_ptr<IJanelaTrib> JanelaTrib()
{
    return LigacaoJanela();
}

QString TextoTabelaReferenciaVazia(const QString& tabela)
{
    return QStringLiteral("A tabela de %1 está vazia: ela vem do serviço do Balvex, que ainda não pôde ser consultado "
                          "(confira a internet). Ela é carregada sozinha na próxima abertura com internet, ou em "
                          "Configurações > Dados > Atualizar Dados. Até lá, digite o código direto no campo.")
        .arg(tabela);
}

std::shared_ptr<IFiscalController> NovoFiscalController()
{
    return NovaInstancia<IFiscalController, TFiscalController>();
}

// A row with COD "5102" becomes "5102 - " plus its description, with ID 5102, the starting choice.
// A list that was read but has no rows still asks for 5102.
TListaCombo PreencheComboCFOP(const TReferenciaTrib& dados)
{
    TListaCombo r;
    r.Inicio = TListaCombo::TInicio::Nenhum;
    if (!dados.Aberto) return r;
    for (int i = 0; i < int(dados.Linhas.size()); ++i) {
        const QString cod = dados.Valor(i, QStringLiteral("COD"));
        r.Itens.append({cod + QStringLiteral(" - ") + dados.Valor(i, QStringLiteral("DESCR")), Numero(cod)});
    }
    r.Inicio = TListaCombo::TInicio::ID;
    r.ID = 5102;
    return r;
}

// Shows the code alone, as text, so leading zeros stay visible: "001" keeps its three characters
// and has ID 1.
TListaCombo PreencheComboCEnq(const TReferenciaTrib& dados)
{
    TListaCombo r;
    r.Inicio = TListaCombo::TInicio::Nenhum;
    if (!dados.Aberto) return r;
    for (int i = 0; i < int(dados.Linhas.size()); ++i) {
        const QString cod = dados.Valor(i, QStringLiteral("COD"));
        r.Itens.append({cod, Numero(cod)});
    }
    r.Inicio = TListaCombo::TInicio::ID;
    r.ID = 999;
    return r;
}

// Puts a prompt row with ID -1 ahead of the codes and starts on it, so no code is chosen until the
// user picks one. A COD that is not a number gets ID 0, distinct from the prompt.
TListaCombo PreencheComboANP(const TReferenciaTrib& dados)
{
    TListaCombo r;
    r.Inicio = TListaCombo::TInicio::Nenhum;
    if (!dados.Aberto) return r;
    r.Itens.append({QStringLiteral("Selecione ..."), -1});
    for (int i = 0; i < int(dados.Linhas.size()); ++i) {
        const QString cod = dados.Valor(i, QStringLiteral("COD"));
        r.Itens.append({cod + QStringLiteral(" - ") + dados.Valor(i, QStringLiteral("DESCR")), Numero(cod)});
    }
    r.Inicio = TListaCombo::TInicio::ID;
    r.ID = -1;
    return r;
}

// The label is the UF column and the ID its numeric COD. The start is given by text, unlike in the
// other three lists, so it does not depend on that state's number.
TListaCombo PreencheComboUF(const TReferenciaTrib& dados)
{
    TListaCombo r;
    r.Inicio = TListaCombo::TInicio::Nenhum;
    if (!dados.Aberto) return r;
    for (int i = 0; i < int(dados.Linhas.size()); ++i)
        r.Itens.append({dados.Valor(i, QStringLiteral("UF")), Numero(dados.Valor(i, QStringLiteral("COD")))});
    r.Inicio = TListaCombo::TInicio::Texto;
    r.Texto = QStringLiteral("PR");
    return r;
}

// Searches the description, and also the code when the text holds 1 to 8 digits. Trailing % and *
// are dropped because CONTAINING and STARTING WITH take them as plain characters. For "2203.0*"
// the query matches descriptions containing "2203.0" or codes starting with "22030".
TConsultaFiscal MontaBuscaNCM(const QString& busca)
{
    QString t = busca.trimmed();
    while (!t.isEmpty() && (t.endsWith(QLatin1Char('%')) || t.endsWith(QLatin1Char('*')))) t.chop(1);
    QString condicao = QStringLiteral("DESCR CONTAINING :BUSCA");
    TConsultaFiscal c;
    c.Parametros.append({QStringLiteral("BUSCA"), t});
    const QString d = SomenteDigitos(t);
    if (!d.isEmpty() && d.size() <= 8) {
        condicao = QStringLiteral("COD STARTING WITH :COD OR ") + condicao;
        c.Parametros.append({QStringLiteral("COD"), d});
    }
    c.SQL = QStringLiteral("SELECT COD, DESCR FROM NCM WHERE (") + condicao + QStringLiteral(") ORDER BY COD");
    return c;
}

// Searches descriptions, CEST codes and the NCM column. Digits mixed with other characters still
// search COD, but the NCM terms need digits alone, since any difference empties n. For "220300"
// the NCM terms are " 2203 ", " 22030 " and " 220300 ". An 8-digit text is too long for COD and
// uses only DESCR and NCM4 to NCM8.
TConsultaFiscal MontaBuscaCEST(const QString& busca)
{
    QString n = SomenteDigitos(busca);
    if (n != busca) n.clear();
    if (n.size() > 8) n = n.left(8);
    QString condicao = QStringLiteral("DESCR CONTAINING :BUSCA");
    TConsultaFiscal c;
    c.Parametros.append({QStringLiteral("BUSCA"), busca});
    const QString cod = SomenteDigitos(busca);
    if (!cod.isEmpty() && cod.size() <= 7) {
        condicao = QStringLiteral("COD CONTAINING :COD OR ") + condicao;
        c.Parametros.append({QStringLiteral("COD"), cod});
    }
    // The spaces around both sides make each term match a whole entry of a space-separated list. A
    // CEST listed under the prefix 2203 is thus found from 22030000, while an entry 22030 is not
    // taken for 2203. Texts under 4 digits add no term.
    for (int l = 4; l <= n.size(); ++l) {
        const QString nome = QStringLiteral("NCM") + QString::number(l);
        condicao += QStringLiteral(" OR (' ' || NCM || ' ') CONTAINING :") + nome;
        c.Parametros.append({nome, QLatin1Char(' ') + n.left(l) + QLatin1Char(' ')});
    }
    c.SQL = QStringLiteral("SELECT COD, DESCR, NCM FROM CEST WHERE (") + condicao + QStringLiteral(") ORDER BY COD");
    return c;
}
