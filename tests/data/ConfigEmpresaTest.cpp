// Configurações da empresa na tabela CONFIG: valores antes da carga, padrões
// da carga, regras de leitura de textos gravados, normalização dos setters e
// a forma de texto gravada.
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <functional>

namespace config_empresa_test {

namespace {

class ConfigEmpresa : public TesteComSchema {
protected:
    void SetUp() override
    {
        IniciaQuor();
        IniciaConfig();
    }
    void TearDown() override
    {
        Config.reset();
        Tools.reset();
    }

    static QString Gravado(const QString& campo)
    {
        TQuorDB db;
        QString v;
        db.getConfig(campo, v);
        return v;
    }
    static void Grava(const QString& campo, const QString& valor)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("UPDATE OR INSERT INTO CONFIG(CAMPO, VALOR) VALUES(:CAMPO, :VALOR) MATCHING (CAMPO)"));
        db.Query.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
        db.Query.ParamByName(QStringLiteral("VALOR")).SetString(valor);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    }
};

QString B(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString N(int v) { return QString::number(v); }
QString V(Currency v) { return v.ParaTexto(); }

struct TLeitura {
    const char* nome;
    std::function<QString(IConfig&)> le;
    const char* esperado;
};

// Os valores que uma tabela CONFIG vazia dá na carga.
const TLeitura PadroesDaCarga[] = {
    {"CNPJ", [](IConfig& c) { return c.GetCNPJ(); }, ""},
    {"UF", [](IConfig& c) { return c.GetUF(); }, ""},
    {"CEP", [](IConfig& c) { return N(c.GetCEP()); }, "0"},
    {"BALANCA_CONTEUDO", [](IConfig& c) { return N(c.GetBalancaConteudo()); }, "1"},
    {"BALANCA_PREFIXO", [](IConfig& c) { return c.GetBalancaPrefixo(); }, "2"},
    {"BALANCA_DIGITOS", [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "4"},
    {"BALANCA_VALOR", [](IConfig& c) { return N(c.GetBalancaValor()); }, "5"},
    {"CUPOM_IMPRIME_ENDERECO", [](IConfig& c) { return B(c.GetCupomImprimeEndereco()); }, "true"},
    {"CUPOM_IMPRIME_RECEBIMENTO", [](IConfig& c) { return B(c.GetCupomImprimeRecebimento()); }, "true"},
    {"CUPOM_IMPRIME_DESPESA", [](IConfig& c) { return B(c.GetCupomImprimeDespesa()); }, "true"},
    {"CUPOM_COM_FISCAL", [](IConfig& c) { return B(c.GetCupomComFiscal()); }, "true"},
    {"CUPOM_DECLARACAO_DIVIDA", [](IConfig& c) { return B(c.GetCupomDeclaracaoDivida()); }, "false"},
    {"NF_ID_CSC", [](IConfig& c) { return c.GetNFIdCSC(); }, "000001"},
    {"NF_SERIE_55", [](IConfig& c) { return N(c.GetNFSerie55()); }, "1"},
    {"NF_NUMERO_55", [](IConfig& c) { return N(c.GetNFNumero55()); }, "1"},
    {"NF_SERIE_65", [](IConfig& c) { return N(c.GetNFSerie65()); }, "1"},
    {"NF_NUMERO_65", [](IConfig& c) { return N(c.GetNFNumero65()); }, "1"},
    {"NF_SERIE_57", [](IConfig& c) { return N(c.GetNFSerie57()); }, "1"},
    {"NF_NUMERO_57", [](IConfig& c) { return N(c.GetNFNumero57()); }, "1"},
    {"NF_SERIE_58", [](IConfig& c) { return N(c.GetNFSerie58()); }, "1"},
    {"NF_NUMERO_58", [](IConfig& c) { return N(c.GetNFNumero58()); }, "1"},
    {"NF_SERIE_67", [](IConfig& c) { return N(c.GetNFSerie67()); }, "1"},
    {"NF_NUMERO_67", [](IConfig& c) { return N(c.GetNFNumero67()); }, "1"},
    {"NF_CUPOM_LARGURA", [](IConfig& c) { return N(c.GetNFCupomLargura()); }, "280"},
    {"NF_CUPOM_MARG_ESQ", [](IConfig& c) { return N(c.GetNFCupomMargEsq()); }, "3"},
    {"NF_CUPOM_MARG_CIMA", [](IConfig& c) { return N(c.GetNFCupomMargCima()); }, "3"},
    {"NF_CUPOM_MARG_DIR", [](IConfig& c) { return N(c.GetNFCupomMargDir()); }, "3"},
    {"NF_CUPOM_MARG_BAIXO", [](IConfig& c) { return N(c.GetNFCupomMargBaixo()); }, "3"},
    {"CONTABILIDADE_ID", [](IConfig& c) { return N(c.GetContabilidadeID()); }, "5"},
    {"MARGEM_PADRAO", [](IConfig& c) { return V(c.GetMargemPadrao()); }, "30"},
    {"MULTA_PADRAO", [](IConfig& c) { return V(c.GetMultaPadrao()); }, "0"},
    {"JUROS_PADRAO", [](IConfig& c) { return V(c.GetJurosPadrao()); }, "0"},
    {"NF_AMBIENTE_PRODUCAO", [](IConfig& c) { return B(c.GetNFAmbienteProducao()); }, "false"},
};

} // namespace

TEST_F(ConfigEmpresa, AntesDaCargaFicamOsValoresIniciais)
{
    const TLeitura casos[] = {
        {"BALANCA_CONTEUDO", [](IConfig& c) { return N(c.GetBalancaConteudo()); }, "1"},
        {"BALANCA_PREFIXO", [](IConfig& c) { return c.GetBalancaPrefixo(); }, "2"},
        {"BALANCA_DIGITOS", [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "4"},
        {"BALANCA_VALOR", [](IConfig& c) { return N(c.GetBalancaValor()); }, "5"},
        {"CUPOM_IMPRIME_ENDERECO", [](IConfig& c) { return B(c.GetCupomImprimeEndereco()); }, "true"},
        {"CUPOM_COM_FISCAL", [](IConfig& c) { return B(c.GetCupomComFiscal()); }, "true"},
        {"NF_ID_CSC", [](IConfig& c) { return c.GetNFIdCSC(); }, ""},
        {"NF_SERIE_55", [](IConfig& c) { return N(c.GetNFSerie55()); }, "0"},
        {"MARGEM_PADRAO", [](IConfig& c) { return V(c.GetMargemPadrao()); }, "0"},
        {"CONTABILIDADE_ID", [](IConfig& c) { return N(c.GetContabilidadeID()); }, "0"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.le(*Config), QString::fromUtf8(c.esperado)) << c.nome;
}

TEST_F(ConfigEmpresa, TabelaVaziaCarregaOsPadroes)
{
    ASSERT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG")), 0);
    Config->CarregaConfig();
    for (const auto& c : PadroesDaCarga) EXPECT_EQ(c.le(*Config), QString::fromUtf8(c.esperado)) << c.nome;
    // A carga só lê: nada é gravado.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG")), 0);
}

TEST_F(ConfigEmpresa, TextosGravadosSeguemAsRegrasDeLeitura)
{
    const struct {
        const char* chave;
        const char* gravado;
        std::function<QString(IConfig&)> le;
        const char* esperado;
    } casos[] = {
        {"BALANCA_CONTEUDO", "3", [](IConfig& c) { return N(c.GetBalancaConteudo()); }, "0"},
        {"BALANCA_CONTEUDO", "2", [](IConfig& c) { return N(c.GetBalancaConteudo()); }, "2"},
        {"BALANCA_CONTEUDO", "x", [](IConfig& c) { return N(c.GetBalancaConteudo()); }, "0"},
        {"COBRAR_ACRESCIMO_PADRAO", "  tRuE ", [](IConfig& c) { return B(c.GetCobrarAcrescimoPadrao()); }, "true"},
        {"COBRAR_ACRESCIMO_PADRAO", "1", [](IConfig& c) { return B(c.GetCobrarAcrescimoPadrao()); }, "false"},
        {"CUPOM_IMPRIME_ENDERECO", "FALSE", [](IConfig& c) { return B(c.GetCupomImprimeEndereco()); }, "false"},
        {"CUPOM_IMPRIME_ENDERECO", "sim", [](IConfig& c) { return B(c.GetCupomImprimeEndereco()); }, "false"},
        {"CEP", "85.851-000", [](IConfig& c) { return N(c.GetCEP()); }, "85851000"},
        {"REGIME", "2,0", [](IConfig& c) { return N(c.GetRegime()); }, "20"},
        {"INDIEDEST", "nenhum", [](IConfig& c) { return N(c.GetIndIEDest()); }, "0"},
        {"MULTA_PADRAO", "2,5", [](IConfig& c) { return V(c.GetMultaPadrao()); }, "2.5"},
        {"MULTA_PADRAO", "2.5", [](IConfig& c) { return V(c.GetMultaPadrao()); }, "0"},
        {"JUROS_PADRAO", "-0,0001", [](IConfig& c) { return V(c.GetJurosPadrao()); }, "-0.0001"},
        {"MARGEM_PADRAO", "quarenta", [](IConfig& c) { return V(c.GetMargemPadrao()); }, "30"},
        {"MARGEM_PADRAO", "0", [](IConfig& c) { return V(c.GetMargemPadrao()); }, "0"},
        {"MARGEM_PADRAO", "1.234,5", [](IConfig& c) { return V(c.GetMargemPadrao()); }, "30"},
        {"BALANCA_DIGITOS", "15", [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "15"},
        {"BALANCA_DIGITOS", "0", [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "4"},
        {"NF_NUMERO_65", "0", [](IConfig& c) { return N(c.GetNFNumero65()); }, "1"},
        {"NF_NUMERO_65", "1234", [](IConfig& c) { return N(c.GetNFNumero65()); }, "1234"},
        {"NF_ID_CSC", "ab12", [](IConfig& c) { return c.GetNFIdCSC(); }, "ab12"},
        {"BALANCA_PREFIXO", "27", [](IConfig& c) { return c.GetBalancaPrefixo(); }, "27"},
        {"CONTABILIDADE_ID", "0", [](IConfig& c) { return N(c.GetContabilidadeID()); }, "5"},
        {"RAZAO", "Empresa Ltda", [](IConfig& c) { return c.GetRazao(); }, "Empresa Ltda"},
    };
    for (const auto& c : casos) {
        Grava(QString::fromUtf8(c.chave), QString::fromUtf8(c.gravado));
        Config->CarregaConfig();
        EXPECT_EQ(c.le(*Config), QString::fromUtf8(c.esperado)) << c.chave << " = \"" << c.gravado << "\"";
    }
}

TEST_F(ConfigEmpresa, SettersNormalizamGuardamEGravamNaHora)
{
    const struct {
        const char* chave;
        std::function<void(IConfig&)> define;
        std::function<QString(IConfig&)> le;
        const char* esperado; // na memória e na tabela
    } casos[] = {
        {"BALANCA_DIGITOS", [](IConfig& c) { c.SetBalancaDigitos(0); }, [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "4"},
        {"BALANCA_DIGITOS", [](IConfig& c) { c.SetBalancaDigitos(15); }, [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "11"},
        {"BALANCA_DIGITOS", [](IConfig& c) { c.SetBalancaDigitos(6); }, [](IConfig& c) { return N(c.GetBalancaDigitos()); }, "6"},
        {"BALANCA_VALOR", [](IConfig& c) { c.SetBalancaValor(-1); }, [](IConfig& c) { return N(c.GetBalancaValor()); }, "5"},
        {"BALANCA_VALOR", [](IConfig& c) { c.SetBalancaValor(12); }, [](IConfig& c) { return N(c.GetBalancaValor()); }, "11"},
        {"NF_DEVOLUCAO_REF", [](IConfig& c) { c.SetNFDevolucaoRef(5); }, [](IConfig& c) { return N(c.GetNFDevolucaoRef()); }, "0"},
        {"NF_DEVOLUCAO_REF", [](IConfig& c) { c.SetNFDevolucaoRef(2); }, [](IConfig& c) { return N(c.GetNFDevolucaoRef()); }, "2"},
        {"NF_DEVOLUCAO_REF", [](IConfig& c) { c.SetNFDevolucaoRef(-1); }, [](IConfig& c) { return N(c.GetNFDevolucaoRef()); }, "0"},
        {"CONTABILIDADE_ID", [](IConfig& c) { c.SetContabilidadeID(0); }, [](IConfig& c) { return N(c.GetContabilidadeID()); }, "5"},
        {"CNPJ", [](IConfig& c) { c.SetCNPJ(QStringLiteral(" 12.ABC.345/01DE-35 ")); }, [](IConfig& c) { return c.GetCNPJ(); }, "12ABC34501DE35"},
        {"CPF", [](IConfig& c) { c.SetCPF(QStringLiteral("123.456.789-09")); }, [](IConfig& c) { return c.GetCPF(); }, "12345678909"},
        {"CPF", [](IConfig& c) { c.SetCPF(QStringLiteral("sem número")); }, [](IConfig& c) { return c.GetCPF(); }, ""},
        {"EMAIL", [](IConfig& c) { c.SetEmail(QStringLiteral("  Fulano@Empresa.COM.br ")); }, [](IConfig& c) { return c.GetEmail(); }, "fulano@empresa.com.br"},
        {"CONTABILIDADE_EMAIL", [](IConfig& c) { c.SetContabilidadeEmail(QStringLiteral(" Escritorio@Contas.COM ")); }, [](IConfig& c) { return c.GetContabilidadeEmail(); }, "escritorio@contas.com"},
        {"BALANCA_PREFIXO", [](IConfig& c) { c.SetBalancaPrefixo(QStringLiteral("abc")); }, [](IConfig& c) { return c.GetBalancaPrefixo(); }, "2"},
        {"BALANCA_PREFIXO", [](IConfig& c) { c.SetBalancaPrefixo(QStringLiteral("27")); }, [](IConfig& c) { return c.GetBalancaPrefixo(); }, "27"},
        {"RAZAO", [](IConfig& c) { c.SetRazao(QStringLiteral("  padaria   pão & cia ")); }, [](IConfig& c) { return c.GetRazao(); }, "PADARIA PÃO E CIA"},
        {"UF", [](IConfig& c) { c.SetUF(QStringLiteral("pr ")); }, [](IConfig& c) { return c.GetUF(); }, "PR"},
        {"NF_RNTRC", [](IConfig& c) { c.SetNFRNTRC(QStringLiteral("abc1234567")); }, [](IConfig& c) { return c.GetNFRNTRC(); }, "ABC12345"},
        {"PIZZA_CPROD", [](IConfig& c) { c.SetPizzaCProd(QStringLiteral("  pz01 ")); }, [](IConfig& c) { return c.GetPizzaCProd(); }, "PZ01"},
        {"MULTA_PADRAO", [](IConfig& c) { c.SetMultaPadrao(Currency::DeBruto(25000)); }, [](IConfig& c) { return ConfigTexto::DeValor(c.GetMultaPadrao()); }, "2,5"},
        {"MARGEM_PADRAO", [](IConfig& c) { c.SetMargemPadrao(Currency(45)); }, [](IConfig& c) { return ConfigTexto::DeValor(c.GetMargemPadrao()); }, "45"},
        {"JUROS_PADRAO", [](IConfig& c) { c.SetJurosPadrao(Currency::DeBruto(-12345)); }, [](IConfig& c) { return ConfigTexto::DeValor(c.GetJurosPadrao()); }, "-1,2345"},
        {"COBRAR_ACRESCIMO_PADRAO", [](IConfig& c) { c.SetCobrarAcrescimoPadrao(true); }, [](IConfig& c) { return c.GetCobrarAcrescimoPadrao() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }, "TRUE"},
        {"CUPOM_COM_FISCAL", [](IConfig& c) { c.SetCupomComFiscal(false); }, [](IConfig& c) { return c.GetCupomComFiscal() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }, "FALSE"},
        {"NF_NUMERO_55", [](IConfig& c) { c.SetNFNumero55(1501); }, [](IConfig& c) { return N(c.GetNFNumero55()); }, "1501"},
    };
    for (const auto& c : casos) {
        c.define(*Config);
        const QString esperado = QString::fromUtf8(c.esperado);
        EXPECT_EQ(c.le(*Config), esperado) << c.chave << " (memória)";
        EXPECT_EQ(Gravado(QString::fromUtf8(c.chave)), esperado) << c.chave << " (tabela)";
    }
}

TEST_F(ConfigEmpresa, ValoresGravadosVoltamIguaisNaCargaDeOutraMaquina)
{
    Config->SetMultaPadrao(Currency::DeBruto(1234567)); // 123,4567
    Config->SetCobrarAcrescimoPadrao(true);
    Config->SetBalancaConteudo(2);
    Config->SetNFSerie65(3);
    Config->SetCEP(85851000);
    Config->SetFantasia(QStringLiteral("mercado central"));

    TConfig outra;
    outra.CarregaConfig();
    EXPECT_EQ(outra.GetMultaPadrao(), Currency::DeBruto(1234567));
    EXPECT_TRUE(outra.GetCobrarAcrescimoPadrao());
    EXPECT_EQ(outra.GetBalancaConteudo(), 2);
    EXPECT_EQ(outra.GetNFSerie65(), 3);
    EXPECT_EQ(outra.GetCEP(), 85851000);
    EXPECT_EQ(outra.GetFantasia(), QStringLiteral("MERCADO CENTRAL"));
    // Uma linha por chave, mesmo gravando de novo.
    Config->SetNFSerie65(4);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_SERIE_65'")), 1);
}

TEST_F(ConfigEmpresa, ContadorAvancadoNoBancoSoApareceNaProximaCarga)
{
    Config->SetNFNumero65(10);
    banco.Executa(QStringLiteral("UPDATE CONFIG SET VALOR = CAST(VALOR AS INTEGER) + 1 WHERE CAMPO = 'NF_NUMERO_65'"));
    EXPECT_EQ(Config->GetNFNumero65(), 10);
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFNumero65(), 11);
}

TEST_F(ConfigEmpresa, FormasFixasDeTextoIndependemDoIdioma)
{
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Config->GravaDataHora(QStringLiteral("TESTE_DATA"), QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9)));
    Config->GravaValor(QStringLiteral("TESTE_VALOR"), Currency::DeBruto(-5000));
    QLocale::setDefault(anterior);
    EXPECT_EQ(Gravado(QStringLiteral("TESTE_DATA")), QStringLiteral("07/03/2026 08:05:09"));
    EXPECT_EQ(Gravado(QStringLiteral("TESTE_VALOR")), QStringLiteral("-0,5"));
    EXPECT_EQ(ConfigTexto::ParaDataHora(QStringLiteral("07/03/2026 08:05:09")), QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9)));
    EXPECT_EQ(ConfigTexto::ParaValor(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(ConfigTexto::ParaValor(QStringLiteral(" 7,25 ")), Currency::DeBruto(72500));
}

}  // namespace config_empresa_test
