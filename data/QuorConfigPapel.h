/*
 * Lets a class or function reach the settings through a Config holder that exposes only the roles
 * it lists. A call such as Config->GetTerminal() goes through TConfigPapeis to a TConfigJuntos,
 * which inherits one TRepassaConfig per role; that base forwards to the object its TFonteConfig
 * picks. No setting is stored along the way, so the state lives in the picked object, and holders
 * that fall back to the global share it. Before a role is used, it must have its own object or the
 * global must exist; testing the holder as a bool checks this for its roles.
 */
#pragma once
// Os papéis das configurações que um modelo ou controlador lê.
//
// A classe declara um membro com os papéis de que precisa, com o nome do
// objeto global:
//     TConfigPapeis<IConfigSessao, IConfigEmpresa> Config;
// e o corpo dos seus métodos continua a escrever Config->GetTerminal(): o
// membro encobre o Config global e só deixa ver o que os papéis têm (o
// compilador recusa o resto). Cada papel vem do objeto que o construtor
// recebeu (um teste passa o seu falso só daquele papel) ou, sem ele, do
// Config global no momento do uso, como no programa.
//
// Uma função livre declara o mesmo TConfigPapeis como variável local, com o
// mesmo nome, ou pega o papel com posse por PapelDoConfig<Papel>(). Fora das
// configurações, da partida (app/) e dos testes, ninguém nomeia IConfig nem
// o Config global inteiro (tests/arquitetura confere).
#include "data/QuorConfig.h"

#include <memory>

// Must come before the templates: ::Config depends on no template parameter, so the compiler looks
// it up where the template is written, not where it is instantiated. The pointer may be empty, and
// Existe tests for that.
extern std::shared_ptr<IConfig> Config;

// A fonte de um papel: o objeto próprio ou, sem ele, o Config global.
template <class Papel>
class TFonteConfig {
public:
    // Takes the pointer by value and moves it into the member, so ownership is shared with whoever
    // kept a copy: a test can hold on to its fake and inspect it afterwards. An empty pointer is a
    // valid argument and selects the global.
    explicit TFonteConfig(std::shared_ptr<Papel> proprio) : m_proprio(std::move(proprio)) {}

    // Chooses the target again on every call instead of storing a reference. If the global Config
    // is replaced between two calls, the second one reaches the new object. The returned reference
    // carries no ownership, so use it at once, as the forwarding methods do, and don't keep it.
    Papel& Alvo() const
    {
        // The own object wins even when the global exists; otherwise a test's fake would be
        // bypassed as soon as the program's Config was set.
        if (m_proprio) return *m_proprio;
        // Converts IConfig to Papel, which compiles only if IConfig derives from that role
        // publicly and unambiguously. Dereferencing an empty shared_ptr is undefined behaviour, so
        // without an own object the global must already be set when this line runs.
        return *::Config;
    }
    // Há de onde ler: o objeto próprio ou o Config global.
    bool Existe() const { return m_proprio || ::Config; }

private:
    // Empty means "follow the global". No method here replaces it after construction, so a
    // holder's choice for each role is made when it is built.
    std::shared_ptr<Papel> m_proprio;
};

// Um papel implementado repassando cada chamada à sua fonte.
template <class Papel>
class TRepassaConfig;

// The general template is only declared, so a role without a specialisation like this one fails to
// compile when TConfigJuntos tries to inherit from it. Each specialisation has the same shape:
// constructor, FonteExiste, one forwarding override per method and a private m_fonte. The override
// keyword turns a changed signature in the interface into a compile error here, instead of a
// method that silently stops forwarding.
template <>
class TRepassaConfig<IConfigBanco> : public IConfigBanco {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigBanco> proprio) : m_fonte(std::move(proprio)) {}
    // Not part of the role's interface. Each specialisation has a method with this name, so on the
    // joined object it must be called with the base spelled out, as TConfigPapeis does. It tells
    // that an object is there to answer, not that its values are filled in.
    bool FonteExiste() const { return m_fonte.Existe(); }

    // GetSenhaBanco and SenhaBanco are separate methods of the role. Each goes to its namesake,
    // and merging them here would take from the source the choice of answering them differently.
    QString GetSenhaBanco() override { return m_fonte.Alvo().GetSenhaBanco(); }
    QString SenhaBanco() override { return m_fonte.Alvo().SenhaBanco(); }
    QString GetIPServidorBanco() override { return m_fonte.Alvo().GetIPServidorBanco(); }
    int GetPortaBanco() override { return m_fonte.Alvo().GetPortaBanco(); }
    QString GetLocalBanco() override { return m_fonte.Alvo().GetLocalBanco(); }
    QString GetUsuarioBanco() override { return m_fonte.Alvo().GetUsuarioBanco(); }
    TTipoConexao GetTipoConexao() override { return m_fonte.Alvo().GetTipoConexao(); }
    QString TipoConexaoParaTexto(TTipoConexao tipo) override { return m_fonte.Alvo().TipoConexaoParaTexto(tipo); }
    int TipoConexaoParaInteiro(TTipoConexao tipo) override { return m_fonte.Alvo().TipoConexaoParaInteiro(tipo); }
    TTipoConexao InteiroParaTipoConexao(int valor) override { return m_fonte.Alvo().InteiroParaTipoConexao(valor); }
    // Both overloads are needed here. Declaring just one would hide the other in this class, and
    // Config->ConexaoEmRede() would stop compiling. The version with no argument is left to the
    // source, which decides which connection type it refers to.
    bool ConexaoEmRede(TTipoConexao tipo) override { return m_fonte.Alvo().ConexaoEmRede(tipo); }
    bool ConexaoEmRede() override { return m_fonte.Alvo().ConexaoEmRede(); }
    // Passes the five values in a single call, so the source receives the connection as one set.
    // The order matters: servidor, localBanco and usuario are all QString, and swapping two of
    // them would still compile. The password is not among the arguments.
    void SalvaConexao(TTipoConexao tipo, const QString& servidor, const QString& localBanco, const QString& usuario,
                      int porta) override
    {
        m_fonte.Alvo().SalvaConexao(tipo, servidor, localBanco, usuario, porta);
    }

private:
    TFonteConfig<IConfigBanco> m_fonte;
};

// IConfigManutencao declares its ten methods pure virtual, so leaving one out here would make this
// class abstract, and the make_shared in TConfigPapeis would no longer compile. A method added to
// the interface therefore has to be added here in the same change.
template <>
class TRepassaConfig<IConfigManutencao> : public IConfigManutencao {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigManutencao> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    QString GetLocalBackup() override { return m_fonte.Alvo().GetLocalBackup(); }
    void SetLocalBackup(const QString& valor) override { m_fonte.Alvo().SetLocalBackup(valor); }
    bool GetBackupOnline() override { return m_fonte.Alvo().GetBackupOnline(); }
    void SetBackupOnline(bool valor) override { m_fonte.Alvo().SetBackupOnline(valor); }
    bool GetAtualizarReports() override { return m_fonte.Alvo().GetAtualizarReports(); }
    void SetAtualizarReports(bool valor) override { m_fonte.Alvo().SetAtualizarReports(valor); }
    QDateTime GetUltimaVerificacaoTabelas() override { return m_fonte.Alvo().GetUltimaVerificacaoTabelas(); }
    void SetUltimaVerificacaoTabelas(const QDateTime& valor) override
    {
        m_fonte.Alvo().SetUltimaVerificacaoTabelas(valor);
    }
    QString GetHashSistema() override { return m_fonte.Alvo().GetHashSistema(); }
    void SetHashSistema(const QString& valor) override { m_fonte.Alvo().SetHashSistema(valor); }

private:
    TFonteConfig<IConfigManutencao> m_fonte;
};

// Setters are forwarded like getters, with no local copy. When two classes both fall back to the
// global, SetTerminal(3) called through one and GetTerminal() called through the other reach the
// same object. If one of them has its own session object, the call stays in that object and the
// global is not touched.
template <>
class TRepassaConfig<IConfigSessao> : public IConfigSessao {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigSessao> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    int GetTerminal() override { return m_fonte.Alvo().GetTerminal(); }
    void SetTerminal(int valor) override { m_fonte.Alvo().SetTerminal(valor); }
    int GetUltimoVendedor() override { return m_fonte.Alvo().GetUltimoVendedor(); }
    void SetUltimoVendedor(int valor) override { m_fonte.Alvo().SetUltimoVendedor(valor); }
    QString GetUsuarioNome() override { return m_fonte.Alvo().GetUsuarioNome(); }
    void SetUsuarioNome(const QString& valor) override { m_fonte.Alvo().SetUsuarioNome(valor); }
    int GetUsuarioID() override { return m_fonte.Alvo().GetUsuarioID(); }
    void SetUsuarioID(int valor) override { m_fonte.Alvo().SetUsuarioID(valor); }

private:
    TFonteConfig<IConfigSessao> m_fonte;
};

// Values pass through as they come, with no trimming, formatting or validation of document numbers
// or text. A caller that needs a particular format has to produce it before the setter or after
// the getter.
template <>
class TRepassaConfig<IConfigEmpresa> : public IConfigEmpresa {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigEmpresa> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    QString GetCNPJ() override { return m_fonte.Alvo().GetCNPJ(); }
    void SetCNPJ(const QString& valor) override { m_fonte.Alvo().SetCNPJ(valor); }
    QString GetCPF() override { return m_fonte.Alvo().GetCPF(); }
    void SetCPF(const QString& valor) override { m_fonte.Alvo().SetCPF(valor); }
    QString GetRazao() override { return m_fonte.Alvo().GetRazao(); }
    void SetRazao(const QString& valor) override { m_fonte.Alvo().SetRazao(valor); }
    QString GetFantasia() override { return m_fonte.Alvo().GetFantasia(); }
    void SetFantasia(const QString& valor) override { m_fonte.Alvo().SetFantasia(valor); }
    QString GetLogradouro() override { return m_fonte.Alvo().GetLogradouro(); }
    void SetLogradouro(const QString& valor) override { m_fonte.Alvo().SetLogradouro(valor); }
    QString GetNumero() override { return m_fonte.Alvo().GetNumero(); }
    void SetNumero(const QString& valor) override { m_fonte.Alvo().SetNumero(valor); }
    QString GetTelefone() override { return m_fonte.Alvo().GetTelefone(); }
    void SetTelefone(const QString& valor) override { m_fonte.Alvo().SetTelefone(valor); }
    QString GetBairro() override { return m_fonte.Alvo().GetBairro(); }
    void SetBairro(const QString& valor) override { m_fonte.Alvo().SetBairro(valor); }
    // An int has no leading zeros: the CEP 01310-100 travels as 1310100, so whoever prints it must
    // pad it back to eight digits. In C++ source, a literal written with a leading zero would be
    // read as octal, so write the number without it.
    int GetCEP() override { return m_fonte.Alvo().GetCEP(); }
    void SetCEP(int valor) override { m_fonte.Alvo().SetCEP(valor); }
    QString GetUF() override { return m_fonte.Alvo().GetUF(); }
    void SetUF(const QString& valor) override { m_fonte.Alvo().SetUF(valor); }
    QString GetMunicipios() override { return m_fonte.Alvo().GetMunicipios(); }
    void SetMunicipios(const QString& valor) override { m_fonte.Alvo().SetMunicipios(valor); }
    QString GetEmail() override { return m_fonte.Alvo().GetEmail(); }
    void SetEmail(const QString& valor) override { m_fonte.Alvo().SetEmail(valor); }
    QString GetComplemento() override { return m_fonte.Alvo().GetComplemento(); }
    void SetComplemento(const QString& valor) override { m_fonte.Alvo().SetComplemento(valor); }
    QString GetIE() override { return m_fonte.Alvo().GetIE(); }
    void SetIE(const QString& valor) override { m_fonte.Alvo().SetIE(valor); }
    int GetIndIEDest() override { return m_fonte.Alvo().GetIndIEDest(); }
    void SetIndIEDest(int valor) override { m_fonte.Alvo().SetIndIEDest(valor); }
    int GetRegime() override { return m_fonte.Alvo().GetRegime(); }
    void SetRegime(int valor) override { m_fonte.Alvo().SetRegime(valor); }
    int GetCodMunic() override { return m_fonte.Alvo().GetCodMunic(); }
    void SetCodMunic(int valor) override { m_fonte.Alvo().SetCodMunic(valor); }

private:
    TFonteConfig<IConfigEmpresa> m_fonte;
};

// GetCaixaEmitirDocumento carries an int, while the yes/no choices of the receipt are bool. No
// range is checked on the way, so any int given to the setter reaches the source as it is.
template <>
class TRepassaConfig<IConfigCaixa> : public IConfigCaixa {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigCaixa> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    int GetCaixaEmitirDocumento() override { return m_fonte.Alvo().GetCaixaEmitirDocumento(); }
    void SetCaixaEmitirDocumento(int valor) override { m_fonte.Alvo().SetCaixaEmitirDocumento(valor); }
    QString GetCupomMsgInicio() override { return m_fonte.Alvo().GetCupomMsgInicio(); }
    void SetCupomMsgInicio(const QString& valor) override { m_fonte.Alvo().SetCupomMsgInicio(valor); }
    QString GetCupomMsgFim() override { return m_fonte.Alvo().GetCupomMsgFim(); }
    void SetCupomMsgFim(const QString& valor) override { m_fonte.Alvo().SetCupomMsgFim(valor); }
    bool GetCupomImprimeEndereco() override { return m_fonte.Alvo().GetCupomImprimeEndereco(); }
    void SetCupomImprimeEndereco(bool valor) override { m_fonte.Alvo().SetCupomImprimeEndereco(valor); }
    bool GetCupomDeclaracaoDivida() override { return m_fonte.Alvo().GetCupomDeclaracaoDivida(); }
    void SetCupomDeclaracaoDivida(bool valor) override { m_fonte.Alvo().SetCupomDeclaracaoDivida(valor); }
    bool GetCupomImprimeRecebimento() override { return m_fonte.Alvo().GetCupomImprimeRecebimento(); }
    void SetCupomImprimeRecebimento(bool valor) override { m_fonte.Alvo().SetCupomImprimeRecebimento(valor); }
    bool GetCupomImprimeDespesa() override { return m_fonte.Alvo().GetCupomImprimeDespesa(); }
    void SetCupomImprimeDespesa(bool valor) override { m_fonte.Alvo().SetCupomImprimeDespesa(valor); }
    bool GetCupomComFiscal() override { return m_fonte.Alvo().GetCupomComFiscal(); }
    void SetCupomComFiscal(bool valor) override { m_fonte.Alvo().SetCupomComFiscal(valor); }

private:
    TFonteConfig<IConfigCaixa> m_fonte;
};

// The margin travels as Currency in both directions, without passing through double here, so
// forwarding adds no rounding of its own.
template <>
class TRepassaConfig<IConfigEstoque> : public IConfigEstoque {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigEstoque> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    Currency GetMargemPadrao() override { return m_fonte.Alvo().GetMargemPadrao(); }
    void SetMargemPadrao(Currency valor) override { m_fonte.Alvo().SetMargemPadrao(valor); }
    bool GetEtiquetaAuto() override { return m_fonte.Alvo().GetEtiquetaAuto(); }
    void SetEtiquetaAuto(bool valor) override { m_fonte.Alvo().SetEtiquetaAuto(valor); }
    int GetBalancaConteudo() override { return m_fonte.Alvo().GetBalancaConteudo(); }
    void SetBalancaConteudo(int valor) override { m_fonte.Alvo().SetBalancaConteudo(valor); }
    // Being text, a prefix such as "02" keeps its zero; turned into an int it would become 2 and
    // no longer match the start of a code that begins with 02.
    QString GetBalancaPrefixo() override { return m_fonte.Alvo().GetBalancaPrefixo(); }
    void SetBalancaPrefixo(const QString& valor) override { m_fonte.Alvo().SetBalancaPrefixo(valor); }
    int GetBalancaDigitos() override { return m_fonte.Alvo().GetBalancaDigitos(); }
    void SetBalancaDigitos(int valor) override { m_fonte.Alvo().SetBalancaDigitos(valor); }
    int GetBalancaValor() override { return m_fonte.Alvo().GetBalancaValor(); }
    void SetBalancaValor(int valor) override { m_fonte.Alvo().SetBalancaValor(valor); }

private:
    TFonteConfig<IConfigEstoque> m_fonte;
};

// The fine and the interest are forwarded one by one, along with the two switches. Reading several
// of them is several calls, each choosing its source again, so they are not one snapshot of the
// settings.
template <>
class TRepassaConfig<IConfigFinanceiro> : public IConfigFinanceiro {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigFinanceiro> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    Currency GetMultaPadrao() override { return m_fonte.Alvo().GetMultaPadrao(); }
    void SetMultaPadrao(Currency valor) override { m_fonte.Alvo().SetMultaPadrao(valor); }
    Currency GetJurosPadrao() override { return m_fonte.Alvo().GetJurosPadrao(); }
    void SetJurosPadrao(Currency valor) override { m_fonte.Alvo().SetJurosPadrao(valor); }
    bool GetCobrarAcrescimoPadrao() override { return m_fonte.Alvo().GetCobrarAcrescimoPadrao(); }
    void SetCobrarAcrescimoPadrao(bool valor) override { m_fonte.Alvo().SetCobrarAcrescimoPadrao(valor); }
    bool GetBloqueiaAtraso() override { return m_fonte.Alvo().GetBloqueiaAtraso(); }
    void SetBloqueiaAtraso(bool valor) override { m_fonte.Alvo().SetBloqueiaAtraso(valor); }

private:
    TFonteConfig<IConfigFinanceiro> m_fonte;
};

// The smallest role, and so the easiest model for a new one: derive from the interface, forward
// each method and keep a TFonteConfig of the same interface. IConfig must derive from the new
// interface too, or the fallback in Alvo won't convert.
template <>
class TRepassaConfig<IConfigRestaurante> : public IConfigRestaurante {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigRestaurante> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    QString GetPizzaCProd() override { return m_fonte.Alvo().GetPizzaCProd(); }
    void SetPizzaCProd(const QString& valor) override { m_fonte.Alvo().SetPizzaCProd(valor); }

private:
    TFonteConfig<IConfigRestaurante> m_fonte;
};

// A class that prints can list this role without gaining sight of the certificate or the
// numbering. A test of it needs a fake for this interface only, not for the whole of IConfig.
template <>
class TRepassaConfig<IConfigImpressao> : public IConfigImpressao {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigImpressao> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    QString GetTermicaImpressora() override { return m_fonte.Alvo().GetTermicaImpressora(); }
    void SetTermicaImpressora(const QString& valor) override { m_fonte.Alvo().SetTermicaImpressora(valor); }
    int GetTermicaColunas() override { return m_fonte.Alvo().GetTermicaColunas(); }
    void SetTermicaColunas(int valor) override { m_fonte.Alvo().SetTermicaColunas(valor); }
    bool GetTermicaCortaPapel() override { return m_fonte.Alvo().GetTermicaCortaPapel(); }
    void SetTermicaCortaPapel(bool valor) override { m_fonte.Alvo().SetTermicaCortaPapel(valor); }
    bool GetTermicaCondensada() override { return m_fonte.Alvo().GetTermicaCondensada(); }
    void SetTermicaCondensada(bool valor) override { m_fonte.Alvo().SetTermicaCondensada(valor); }
    int GetTermicaLinhasInicio() override { return m_fonte.Alvo().GetTermicaLinhasInicio(); }
    void SetTermicaLinhasInicio(int valor) override { m_fonte.Alvo().SetTermicaLinhasInicio(valor); }
    int GetTermicaLinhasFim() override { return m_fonte.Alvo().GetTermicaLinhasFim(); }
    void SetTermicaLinhasFim(int valor) override { m_fonte.Alvo().SetTermicaLinhasFim(valor); }
    bool GetTermicaAbrirGaveta() override { return m_fonte.Alvo().GetTermicaAbrirGaveta(); }
    void SetTermicaAbrirGaveta(bool valor) override { m_fonte.Alvo().SetTermicaAbrirGaveta(valor); }
    bool GetTermicaSemAcento() override { return m_fonte.Alvo().GetTermicaSemAcento(); }
    void SetTermicaSemAcento(bool valor) override { m_fonte.Alvo().SetTermicaSemAcento(valor); }
    int GetDANFCeSaida() override { return m_fonte.Alvo().GetDANFCeSaida(); }
    void SetDANFCeSaida(int valor) override { m_fonte.Alvo().SetDANFCeSaida(valor); }
    int GetEtiquetaModelo() override { return m_fonte.Alvo().GetEtiquetaModelo(); }
    void SetEtiquetaModelo(int valor) override { m_fonte.Alvo().SetEtiquetaModelo(valor); }
    QString GetEtiquetaImpressora() override { return m_fonte.Alvo().GetEtiquetaImpressora(); }
    void SetEtiquetaImpressora(const QString& valor) override { m_fonte.Alvo().SetEtiquetaImpressora(valor); }
    QString GetEtiquetaPapel() override { return m_fonte.Alvo().GetEtiquetaPapel(); }
    void SetEtiquetaPapel(const QString& valor) override { m_fonte.Alvo().SetEtiquetaPapel(valor); }
    int GetEtiquetaAjusteX() override { return m_fonte.Alvo().GetEtiquetaAjusteX(); }
    void SetEtiquetaAjusteX(int valor) override { m_fonte.Alvo().SetEtiquetaAjusteX(valor); }
    int GetEtiquetaAjusteY() override { return m_fonte.Alvo().GetEtiquetaAjusteY(); }
    void SetEtiquetaAjusteY(int valor) override { m_fonte.Alvo().SetEtiquetaAjusteY(valor); }
    bool GetEtiquetaAbaTopo() override { return m_fonte.Alvo().GetEtiquetaAbaTopo(); }
    void SetEtiquetaAbaTopo(bool valor) override { m_fonte.Alvo().SetEtiquetaAbaTopo(valor); }
    QString GetNFLogoNFe() override { return m_fonte.Alvo().GetNFLogoNFe(); }
    void SetNFLogoNFe(const QString& valor) override { m_fonte.Alvo().SetNFLogoNFe(valor); }
    int GetNFCupomLargura() override { return m_fonte.Alvo().GetNFCupomLargura(); }
    void SetNFCupomLargura(int valor) override { m_fonte.Alvo().SetNFCupomLargura(valor); }
    // The four margins share one type, so the compiler won't notice a getter forwarded to the
    // wrong neighbour, such as MargDir calling MargEsq. When editing this block, check that the
    // name on the left matches the one on the right.
    int GetNFCupomMargEsq() override { return m_fonte.Alvo().GetNFCupomMargEsq(); }
    void SetNFCupomMargEsq(int valor) override { m_fonte.Alvo().SetNFCupomMargEsq(valor); }
    int GetNFCupomMargCima() override { return m_fonte.Alvo().GetNFCupomMargCima(); }
    void SetNFCupomMargCima(int valor) override { m_fonte.Alvo().SetNFCupomMargCima(valor); }
    int GetNFCupomMargDir() override { return m_fonte.Alvo().GetNFCupomMargDir(); }
    void SetNFCupomMargDir(int valor) override { m_fonte.Alvo().SetNFCupomMargDir(valor); }
    int GetNFCupomMargBaixo() override { return m_fonte.Alvo().GetNFCupomMargBaixo(); }
    void SetNFCupomMargBaixo(int valor) override { m_fonte.Alvo().SetNFCupomMargBaixo(valor); }

private:
    TFonteConfig<IConfigImpressao> m_fonte;
};

// The certificate data and the cipher calls belong to one role, so a holder given its own
// IConfigCertificado sends both there. A fake for this role therefore has to answer CifraSegredo
// and DecifraSegredo as well, not just the getters.
template <>
class TRepassaConfig<IConfigCertificado> : public IConfigCertificado {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigCertificado> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    QString GetNFCertificadoA1() override { return m_fonte.Alvo().GetNFCertificadoA1(); }
    void SetNFCertificadoA1(const QString& valor) override { m_fonte.Alvo().SetNFCertificadoA1(valor); }
    QString GetNFArquivoCA() override { return m_fonte.Alvo().GetNFArquivoCA(); }
    void SetNFArquivoCA(const QString& valor) override { m_fonte.Alvo().SetNFArquivoCA(valor); }
    QString GetNFSerialWindows() override { return m_fonte.Alvo().GetNFSerialWindows(); }
    void SetNFSerialWindows(const QString& valor) override { m_fonte.Alvo().SetNFSerialWindows(valor); }
    QString GetNFModuloPKCS11() override { return m_fonte.Alvo().GetNFModuloPKCS11(); }
    QDateTime GetNFCertificadoVencimento() override { return m_fonte.Alvo().GetNFCertificadoVencimento(); }
    void SetNFCertificadoVencimento(const QDateTime& valor) override
    {
        m_fonte.Alvo().SetNFCertificadoVencimento(valor);
    }
    int GetNFTipoCert() override { return m_fonte.Alvo().GetNFTipoCert(); }
    void SetNFTipoCert(int valor) override { m_fonte.Alvo().SetNFTipoCert(valor); }
    QString GetNFSenhaCert() override { return m_fonte.Alvo().GetNFSenhaCert(); }
    void SetNFSenhaCert(const QString& valor) override { m_fonte.Alvo().SetNFSenhaCert(valor); }
    // Like GetNFModuloPKCS11, this has no setter in the role: a class that holds only
    // IConfigCertificado can ask for it but not change it.
    bool GetNFSenhaCertIlegivel() override { return m_fonte.Alvo().GetNFSenhaCertIlegivel(); }
    QString CifraSegredo(const QString& claro, const QString& campo) override
    {
        return m_fonte.Alvo().CifraSegredo(claro, campo);
    }
    // The optional is returned untouched, so the caller can tell "no value" from a value that
    // happens to be an empty string. Check it before dereferencing; replacing it with an empty
    // QString here would erase that difference.
    std::optional<QString> DecifraSegredo(const QString& gravado, const QString& campo) override
    {
        return m_fonte.Alvo().DecifraSegredo(gravado, campo);
    }

private:
    TFonteConfig<IConfigCertificado> m_fonte;
};

// GetNFCSCIlegivel is the one method of this role without a setter. The series and next numbers
// are not here: a class that issues documents must also list IConfigNumeracao, or those calls
// won't compile.
template <>
class TRepassaConfig<IConfigFiscal> : public IConfigFiscal {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigFiscal> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    QString GetNFLocalSchemas() override { return m_fonte.Alvo().GetNFLocalSchemas(); }
    void SetNFLocalSchemas(const QString& valor) override { m_fonte.Alvo().SetNFLocalSchemas(valor); }
    QString GetNFLocalArquivos() override { return m_fonte.Alvo().GetNFLocalArquivos(); }
    void SetNFLocalArquivos(const QString& valor) override { m_fonte.Alvo().SetNFLocalArquivos(valor); }
    QString GetNFLocalExportXML() override { return m_fonte.Alvo().GetNFLocalExportXML(); }
    void SetNFLocalExportXML(const QString& valor) override { m_fonte.Alvo().SetNFLocalExportXML(valor); }
    QString GetNFLocalExportModelos() override { return m_fonte.Alvo().GetNFLocalExportModelos(); }
    void SetNFLocalExportModelos(const QString& valor) override { m_fonte.Alvo().SetNFLocalExportModelos(valor); }
    int GetNFDevolucaoRef() override { return m_fonte.Alvo().GetNFDevolucaoRef(); }
    void SetNFDevolucaoRef(int valor) override { m_fonte.Alvo().SetNFDevolucaoRef(valor); }
    bool GetNFItemRepeteNCM() override { return m_fonte.Alvo().GetNFItemRepeteNCM(); }
    void SetNFItemRepeteNCM(bool valor) override { m_fonte.Alvo().SetNFItemRepeteNCM(valor); }
    QString GetNFIdCSC() override { return m_fonte.Alvo().GetNFIdCSC(); }
    void SetNFIdCSC(const QString& valor) override { m_fonte.Alvo().SetNFIdCSC(valor); }
    QString GetNFCSC() override { return m_fonte.Alvo().GetNFCSC(); }
    void SetNFCSC(const QString& valor) override { m_fonte.Alvo().SetNFCSC(valor); }
    bool GetNFCSCIlegivel() override { return m_fonte.Alvo().GetNFCSCIlegivel(); }
    bool GetNFAmbienteProducao() override { return m_fonte.Alvo().GetNFAmbienteProducao(); }
    void SetNFAmbienteProducao(bool valor) override { m_fonte.Alvo().SetNFAmbienteProducao(valor); }
    bool GetNFContingencia() override { return m_fonte.Alvo().GetNFContingencia(); }
    void SetNFContingencia(bool valor) override { m_fonte.Alvo().SetNFContingencia(valor); }
    int GetNFCePrazoBalcao() override { return m_fonte.Alvo().GetNFCePrazoBalcao(); }
    void SetNFCePrazoBalcao(int valor) override { m_fonte.Alvo().SetNFCePrazoBalcao(valor); }
    int GetNFServidorOffline() override { return m_fonte.Alvo().GetNFServidorOffline(); }
    void SetNFServidorOffline(int valor) override { m_fonte.Alvo().SetNFServidorOffline(valor); }
    // The model is part of the method name from here to NFAtiva67. Code that has the model in a
    // variable must pick the method itself, calling GetNFAtiva57 for 57, for instance; unlike
    // LembraNFNumero, nothing here takes it as an argument.
    bool GetNFAtiva55() override { return m_fonte.Alvo().GetNFAtiva55(); }
    void SetNFAtiva55(bool valor) override { m_fonte.Alvo().SetNFAtiva55(valor); }
    bool GetNFAtiva65() override { return m_fonte.Alvo().GetNFAtiva65(); }
    void SetNFAtiva65(bool valor) override { m_fonte.Alvo().SetNFAtiva65(valor); }
    bool GetNFAtiva57() override { return m_fonte.Alvo().GetNFAtiva57(); }
    void SetNFAtiva57(bool valor) override { m_fonte.Alvo().SetNFAtiva57(valor); }
    bool GetNFAtiva58() override { return m_fonte.Alvo().GetNFAtiva58(); }
    void SetNFAtiva58(bool valor) override { m_fonte.Alvo().SetNFAtiva58(valor); }
    bool GetNFAtiva67() override { return m_fonte.Alvo().GetNFAtiva67(); }
    void SetNFAtiva67(bool valor) override { m_fonte.Alvo().SetNFAtiva67(valor); }
    QString GetNFRNTRC() override { return m_fonte.Alvo().GetNFRNTRC(); }
    void SetNFRNTRC(const QString& valor) override { m_fonte.Alvo().SetNFRNTRC(valor); }

private:
    TFonteConfig<IConfigFiscal> m_fonte;
};

// The remembered numbers belong to the source, not to this object. With the global as source, a
// number changed in memory through one holder is what the others read next; with an own object,
// the change stays inside it.
template <>
class TRepassaConfig<IConfigNumeracao> : public IConfigNumeracao {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigNumeracao> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    int GetNFSerie55() override { return m_fonte.Alvo().GetNFSerie55(); }
    void SetNFSerie55(int valor) override { m_fonte.Alvo().SetNFSerie55(valor); }
    int GetNFNumero55() override { return m_fonte.Alvo().GetNFNumero55(); }
    void SetNFNumero55(int valor) override { m_fonte.Alvo().SetNFNumero55(valor); }
    int GetNFSerie65() override { return m_fonte.Alvo().GetNFSerie65(); }
    void SetNFSerie65(int valor) override { m_fonte.Alvo().SetNFSerie65(valor); }
    int GetNFNumero65() override { return m_fonte.Alvo().GetNFNumero65(); }
    void SetNFNumero65(int valor) override { m_fonte.Alvo().SetNFNumero65(valor); }
    int GetNFSerie57() override { return m_fonte.Alvo().GetNFSerie57(); }
    void SetNFSerie57(int valor) override { m_fonte.Alvo().SetNFSerie57(valor); }
    int GetNFNumero57() override { return m_fonte.Alvo().GetNFNumero57(); }
    void SetNFNumero57(int valor) override { m_fonte.Alvo().SetNFNumero57(valor); }
    int GetNFSerie58() override { return m_fonte.Alvo().GetNFSerie58(); }
    void SetNFSerie58(int valor) override { m_fonte.Alvo().SetNFSerie58(valor); }
    int GetNFNumero58() override { return m_fonte.Alvo().GetNFNumero58(); }
    void SetNFNumero58(int valor) override { m_fonte.Alvo().SetNFNumero58(valor); }
    int GetNFSerie67() override { return m_fonte.Alvo().GetNFSerie67(); }
    void SetNFSerie67(int valor) override { m_fonte.Alvo().SetNFSerie67(valor); }
    int GetNFNumero67() override { return m_fonte.Alvo().GetNFNumero67(); }
    void SetNFNumero67(int valor) override { m_fonte.Alvo().SetNFNumero67(valor); }
    // Example of the case it serves: this station moves the counter from 100 to 101, then another
    // moves it to 102. Calling SetNFNumero55(101) now would write 101 over 102 in the database,
    // and a number would be handed out twice. LembraNFNumero(55, 101) updates only the memory.
    void LembraNFNumero(int modelo, int valor) override { m_fonte.Alvo().LembraNFNumero(modelo, valor); }
    // Because the source also remembers the number it read, this is not a plain query: it changes
    // what the matching GetNFNumero returns afterwards, for everyone who shares that source.
    int RecarregaNFNumero(int modelo) override { return m_fonte.Alvo().RecarregaNFNumero(modelo); }
    // Example: with esperado 120 and novo 121, a database still at 120 takes 121 and the result is
    // true. If another station has already reached 123, nothing is written, the result is false
    // and atual holds 123, from which the caller can decide again.
    bool TrocaNFNumero(int modelo, int esperado, int novo, int& atual) override
    {
        // atual is passed on by reference, so the source writes straight into the caller's
        // variable. Forwarding a local copy would compile and leave the caller with its old value.
        return m_fonte.Alvo().TrocaNFNumero(modelo, esperado, novo, atual);
    }

private:
    TFonteConfig<IConfigNumeracao> m_fonte;
};

// Setting the ID and setting the e-mail are independent calls. This layer doesn't tie them
// together, so a caller changing the accountant must call both setters.
template <>
class TRepassaConfig<IConfigContabilidade> : public IConfigContabilidade {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigContabilidade> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    int GetContabilidadeID() override { return m_fonte.Alvo().GetContabilidadeID(); }
    void SetContabilidadeID(int valor) override { m_fonte.Alvo().SetContabilidadeID(valor); }
    QString GetContabilidadeEmail() override { return m_fonte.Alvo().GetContabilidadeEmail(); }
    void SetContabilidadeEmail(const QString& valor) override { m_fonte.Alvo().SetContabilidadeEmail(valor); }

private:
    TFonteConfig<IConfigContabilidade> m_fonte;
};

// GetFiltroProduto returns by value, so altering the filter it returns changes only the caller's
// copy. To change the setting, pass the altered copy to SetFiltroProduto.
template <>
class TRepassaConfig<IConfigPreferencias> : public IConfigPreferencias {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigPreferencias> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    TFiltroProduto GetFiltroProduto() override { return m_fonte.Alvo().GetFiltroProduto(); }
    void SetFiltroProduto(const TFiltroProduto& valor) override { m_fonte.Alvo().SetFiltroProduto(valor); }
    // The comparison is left to the source, which knows the filter it holds. Comparing here would
    // need a second definition of equality that could drift from that one.
    bool FiltroProdutoMudou(const TFiltroProduto& valor) override { return m_fonte.Alvo().FiltroProdutoMudou(valor); }
    QString GetUltimaPasta() override { return m_fonte.Alvo().GetUltimaPasta(); }
    void SetUltimaPasta(const QString& valor) override { m_fonte.Alvo().SetUltimaPasta(valor); }
    QString GetUltimaPastaExportacao() override { return m_fonte.Alvo().GetUltimaPastaExportacao(); }
    void SetUltimaPastaExportacao(const QString& valor) override { m_fonte.Alvo().SetUltimaPastaExportacao(valor); }

private:
    TFonteConfig<IConfigPreferencias> m_fonte;
};

// The key has a getter and no setter, while the support password has both. Since the holder shows
// only the roles listed, a class that does not list IConfigSeguranca gets a compile error if it
// asks its Config member for either.
template <>
class TRepassaConfig<IConfigSeguranca> : public IConfigSeguranca {
public:
    explicit TRepassaConfig(std::shared_ptr<IConfigSeguranca> proprio) : m_fonte(std::move(proprio)) {}
    bool FonteExiste() const { return m_fonte.Existe(); }

    TChaveCodificacao GetChaveCodificacao() override { return m_fonte.Alvo().GetChaveCodificacao(); }
    QString GetSenhaSuporte() override { return m_fonte.Alvo().GetSenhaSuporte(); }
    void SetSenhaSuporte(const QString& valor) override { m_fonte.Alvo().SetSenhaSuporte(valor); }

private:
    TFonteConfig<IConfigSeguranca> m_fonte;
};

// Os papéis juntos num objeto só, visto pelo membro Config da classe.
template <class... Papeis>
class TConfigJuntos final : public TRepassaConfig<Papeis>... {
public:
    // Both packs expand in step, so each pointer goes to the base of its own role: with
    // <IConfigSessao, IConfigEmpresa>, the first feeds the session and the second the company.
    // Each may be empty independently, so a fake session can sit beside the global company.
    // Listing a role twice doesn't compile, as a class can't inherit directly from the same base
    // twice. If two roles had a method of the same name, calling it through the joined object
    // would be ambiguous.
    explicit TConfigJuntos(std::shared_ptr<Papeis>... proprios) : TRepassaConfig<Papeis>(std::move(proprios))... {}
};

// The holder that classes declare as their Config member. At least one role is required: with an
// empty list, the two constructors would have the same signature. Copying a holder is cheap and
// shares the joined object, own sources included.
template <class... Papeis>
class TConfigPapeis {
public:
    // Sem objetos próprios: todos os papéis vêm do Config global (um objeto
    // só por combinação de papéis, que não guarda nada além das fontes).
    TConfigPapeis() : m_juntos(DoGlobal()) {}
    // Um objeto por papel, na ordem dos papéis; o que vier vazio vem do Config global.
    explicit TConfigPapeis(std::shared_ptr<Papeis>... proprios)
        : m_juntos(std::make_shared<TConfigJuntos<Papeis...>>(std::move(proprios)...))
    {
    }

    // The pointer is set by both constructors, even when no settings exist yet, so comparing it
    // with null says nothing about the sources; test the holder itself. It points to a non-const
    // object although the method is const, which lets const methods of the owning class call
    // setters too.
    TConfigJuntos<Papeis...>* operator->() const { return m_juntos.get(); }
    // The joined object derives from each listed role, so *Config can be passed to a function that
    // takes, say, an IConfigSessao&. The reference carries no ownership and must not outlive the
    // joined object.
    TConfigJuntos<Papeis...>& operator*() const { return *m_juntos; }
    // Todos os papéis têm de onde ler.
    explicit operator bool() const { return (m_juntos->TRepassaConfig<Papeis>::FonteExiste() && ...); }

private:
    // Static, so the default constructor can call it before the members exist. The constructor
    // copies the returned pointer, which makes each default holder a co-owner of the same joined
    // object.
    static const std::shared_ptr<TConfigJuntos<Papeis...>>& DoGlobal()
    {
        // Built once per role list, on first use, even if several threads arrive together. The
        // expansion yields one empty pointer per role, two for <IConfigSessao, IConfigEmpresa>. It
        // may run before the global Config is set, because the sources look at the global only
        // when a method is called. The same roles in another order are a different type, with an
        // object of their own.
        static const auto juntos = std::make_shared<TConfigJuntos<Papeis...>>(std::shared_ptr<Papeis>()...);
        return juntos;
    }

    // Shared rather than exclusive, so holders built without own objects can use the same
    // instance, and one that outlives the static in DoGlobal still has a valid object.
    std::shared_ptr<TConfigJuntos<Papeis...>> m_juntos;
};

// O Config global visto só pelo papel pedido, com posse (vazio enquanto o
// Config não existe): para a função livre que segura o objeto durante a
// chamada inteira. Quem não precisa da posse declara um TConfigPapeis local.
template <class Papel>
std::shared_ptr<Papel> PapelDoConfig()
{
    // The conversion shares the ownership count: with one owner before, there are two while the
    // caller holds the result. If Config is replaced meanwhile, the caller keeps working with the
    // old object until it lets go, whereas a TConfigPapeis would move to the new one at the next
    // call. An empty global converts to an empty pointer, so test the result before using it.
    return ::Config;
}
